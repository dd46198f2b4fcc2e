#pragma once
// The base list window against a real server: the client logged in as
// 超级用户 (SMS account and fake gateway at hand), the input dialogs
// answered from a script instead of shown, questions answered Yes, and
// helpers to open a list and read or select its rows.
#include "baseinfo/Ubaseinfo.h"
#include "shell/Udialog.h"
#include "pickers/pickerlinks.h"
#include "smsfixture.h"
#include "registry/registry.h"

#include <QItemSelectionModel>
#include <QTest>

class BaseListFixture : public SmsFixture {
protected:
    struct Answer {
        QString mode;
        QStringList results; // empty: cancelled
    };

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SmsFixture::SetUp());
        RegisterAllWindowOpeners();
        m_keptRunner = SetDialogRunner([this](TFdialog& d) {
            modes << d.DialogMode;
            if (answers.isEmpty())
                return;
            const Answer a = answers.takeFirst();
            EXPECT_EQ(a.mode, d.DialogMode);
            d.Results = a.results;
            d.Accepted = !a.results.isEmpty();
        });
        m_keptQuestion = SetQuestionPresenter([this](const QString& text, const QString&) {
            questions << text;
            return true;
        });
    }
    void TearDown() override
    {
        SetDialogRunner(m_keptRunner);
        SetQuestionPresenter(m_keptQuestion);
        Fbaseinfo = nullptr;
        SmsFixture::TearDown();
    }

    // Opens the list as the main window does, shown but not modal.
    static void Open(TFbaseinfo& w, const QString& kind, const QString& context = QString(), const QString& year = QString(),
                     const QString& month = QString())
    {
        w.ListKind = kind;
        w.CustomerContext = context;
        w.PayYear = year;
        w.PayMonth = month;
        w.show();
        QCoreApplication::processEvents();
    }
    // The texts of one column for the data rows in use.
    static QStringList Column(TFbaseinfo& w, const QString& caption)
    {
        const StringMatrix& m = w.Grid();
        int col = -1;
        for (int c = 1; c < m.ColCount(); ++c)
            if (m.Cell(c, 0) == caption)
                col = c;
        QStringList out;
        for (int r = 1; r < m.RowCount() && !m.Cell(0, r).isEmpty(); ++r)
            out << m.Cell(col, r);
        return out;
    }
    static void Select(TFbaseinfo& w, int top, int bottom)
    {
        w.SetCurrentRow(top);
        QItemSelectionModel* s = w.StringGrid1->selectionModel();
        const QAbstractItemModel* model = w.StringGrid1->model();
        s->select(QItemSelection(model->index(top - 1, 0), model->index(bottom - 1, model->columnCount() - 1)),
                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QStringList Texts()
    {
        QStringList out;
        for (const Shown& s : m_captured->shown)
            out << s.text;
        return out;
    }

    QList<Answer> answers;
    QStringList modes;
    QStringList questions;

private:
    DialogRunner m_keptRunner;
    QuestionPresenter m_keptQuestion;
};
