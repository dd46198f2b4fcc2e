/*
 * Routes the shell's dialogs through replaceable callbacks, so tests can answer them instead of a
 * user. Each anonymous-namespace accessor holds one function-local static callback. The Set*
 * functions swap that callback and hand back the previous one, and the Ask* and Choose* functions
 * call whatever is installed. The Yes/No presenter starts empty and falls back to a message box,
 * while the other three start as lambdas that show the Qt dialog over the active window.
 */
#include "prompts.h"

#include "Uerror.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <utility>

namespace {

QuestionPresenter& QuestionAsker()
{
    // Starts empty; AskYesNo tests for that and shows its own box until a presenter is set.
    static QuestionPresenter presenter;
    return presenter;
}

YesNoCancelPresenter& Presenter()
{
    static YesNoCancelPresenter presenter = [](const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
        const int answer = box.exec();
        // Any result other than Yes or No, such as Escape or closing the box, maps to Cancel.
        return answer == QMessageBox::Yes ? Answer::Yes : answer == QMessageBox::No ? Answer::No : Answer::Cancel;
    };
    return presenter;
}

SavePathChooser& Chooser()
{
    static SavePathChooser chooser = [](const QString& suggested) {
        QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested + QStringLiteral(".bck"),
                                                    QStringLiteral("(*.bck)"));
        // The filter does not force the extension, so a name typed as "x" becomes "x.bck"; a
        // cancelled dialog keeps its empty path.
        if (!path.isEmpty() && !path.endsWith(QStringLiteral(".bck"), Qt::CaseInsensitive))
            path += QStringLiteral(".bck");
        return path;
    };
    return chooser;
}

ArchiveOpenChooser& OpenChooser()
{
    static ArchiveOpenChooser chooser = [](const QString& startFolder) {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), startFolder, QStringLiteral("(*.bck)"));
    };
    return chooser;
}

} // namespace

QuestionPresenter SetQuestionPresenter(QuestionPresenter presenter)
{
    // std::exchange stores the new presenter and returns the old one in one step, so a test can
    // restore it afterwards.
    return std::exchange(QuestionAsker(), std::move(presenter));
}

bool AskYesNo(const QString& text, const QString& caption)
{
    // The empty caption is replaced before either path, so an installed presenter sees the caption
    // the box would show.
    const QString shown = caption.isEmpty() ? kConfirmCaption : caption;
    if (QuestionAsker())
        return QuestionAsker()(text, shown);
    return QMessageBox::question(QApplication::activeWindow(), shown, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

YesNoCancelPresenter SetYesNoCancelPresenter(YesNoCancelPresenter presenter)
{
    YesNoCancelPresenter previous = Presenter();
    Presenter() = std::move(presenter);
    return previous;
}

Answer AskYesNoCancel(const QString& text, const QString& caption) { return Presenter()(text, caption); }

SavePathChooser SetSavePathChooser(SavePathChooser chooser)
{
    SavePathChooser previous = Chooser();
    Chooser() = std::move(chooser);
    return previous;
}

QString ChooseBackupPath(const QString& suggested) { return Chooser()(suggested); }

ArchiveOpenChooser SetArchiveOpenChooser(ArchiveOpenChooser chooser)
{
    ArchiveOpenChooser previous = OpenChooser();
    OpenChooser() = std::move(chooser);
    return previous;
}

QString ChooseArchiveToOpen(const QString& startFolder) { return OpenChooser()(startFolder); }
