#include "importwindow.h"

#include "exchangefiles.h"
#include "shell/Uerror.h"
#include "shell/Umain.h"
#include "shell/Umyhint.h"

#include <QFile>

ImportWindow::ImportWindow(QWidget* parent, const Kind& kind)
    : ExchangeWindow(parent, kind.formName, kind.caption, QStringLiteral("导入数据(&I)"), kind.firstStatus, kind.connectedStatus)
    , m_kind(kind)
    , m_settings(kind.group)
{
    FixSize(522, 121);
}

void ImportWindow::showEvent(QShowEvent* event)
{
    ExchangeWindow::showEvent(event);
    repaint();
}

void ImportWindow::Run()
{
    if (!Fmain->CheckRight(m_kind.right, true))
        return;
    m_settings.Read();
    if (!m_settings.Has(kImportFolderRow) && !m_settings.Write(kImportFolderRow, QString())) {
        ShowMessage(kExchangeFailedText);
        return;
    }
    const QString archive = ChooseArchiveToOpen(m_settings.Value(kImportFolderRow));
    if (archive.isEmpty()) {
        repaint();
        setFocus();
        return;
    }
    // Only the exchange folder is ever emptied or unpacked into; without it
    // the import is refused.
    const QString intemp = ExchangeFolderPath(QStringLiteral("intemp"));
    if (intemp.isEmpty() || !ClearExchangeFolder(intemp) || !m_settings.Write(kImportFolderRow, FolderOfFile(archive))) {
        ShowMessage(kExchangeFailedText);
        return;
    }
    if (!UnpackInto(archive, intemp)) {
        // The archive's box has been shown; nothing of it is merged.
        ClearExchangeFolder(intemp);
        return;
    }
    const QString reply = CallWaiting(QStringLiteral("验证数据"), kVerifyHintMode, m_kind.method);
    if (!ImportSucceeded(reply)) {
        ShowMessage(reply == QLatin1String("false") ? kExchangeFailedText : reply);
        setFocus();
        return;
    }
    ClearExchangeFolder(intemp);
    // A package taken only in part is kept for the next reading: the
    // documents held back come in from it once what they wait for is here.
    const bool whole = HeldLines(reply).isEmpty();
    if (m_kind.deleteArchive && whole)
        QFile::remove(archive);
    QStringList text { whole ? m_kind.doneText : kImportedInPartText };
    text << RenumberedLines(reply);
    ShowMessage(text.join(QLatin1Char('\n')));
    repaint();
    setFocus();
}
