#pragma once
// The document window against a real server: the server's business database
// opened beside it to set up and check what a test does, the client
// connected and logged in as 超级用户 on 2024-03-01, and the grid read by
// its captions.
#include "clientfixture.h"
#include "entry/Uwcheck.h"
#include "shell/Umain.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <cmath>

class DocumentFixture : public ServerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        QString error;
        m_business = OpenDatabaseFile(s_server->BusinessDb(), QStringLiteral("document-business"), &error);
        ASSERT_TRUE(m_business.isOpen()) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(ConnectLoggedIn(*m_module, s_server->port));
        m_main = std::make_unique<TFmain>();
        m_main->OperatorName = QStringLiteral("超级用户");
        m_main->BusinessDate = QStringLiteral("2024-03-01");
        Fmain = m_main.get();
        ASSERT_EQ(m_module->Call(QStringLiteral("setparam"), { QStringLiteral("超级用户|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    }
    void TearDown() override
    {
        TFwcheck::SetQuestioner({});
        m_main.reset();
        m_business = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("document-business"));
        ServerFixture::TearDown();
    }

    void Exec(const QString& sql)
    {
        QSqlQuery q(m_business);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // A fresh shop: no documents and no customers, one store and the frame
    // G001 (镜架A, 150) with 10 in stock.
    void OneFrameShop()
    {
        for (const char* t : { "store", "goods", "storegoods", "maincheck", "detailcheck", "customer" })
            Exec(QStringLiteral("delete from ") + QLatin1String(t));
        Exec(QStringLiteral("insert into store (id, number, name) values (1, '01', '总店')"));
        Exec(QStringLiteral("insert into goods (id, number, name, unit, class, jhprice, lsprice, ifdz, jfl) "
                            "values (1, 'G001', '镜架A', '副', '/镜架', 60, 150, '是', 0)"));
        Exec(QStringLiteral("insert into storegoods (id, storeid, goodsid, kcnumber, kcmoney) values (1, 1, 1, 10, 600)"));
        Exec(QStringLiteral("update systemset set f_value='1' where mkey='标识' and name in ('store','goods','storegoods')"));
        Exec(QStringLiteral("update systemset set f_value='0' where mkey='标识' and name in ('maincheck','detailcheck')"));
    }
    // A row of a business table; the new id.
    qint64 Insert(const char* table, const QVariantMap& fields)
    {
        QStringList names, marks;
        QSqlQuery q(m_business);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(QLatin1String(table), names.join(','), marks.join(',')));
        for (const QVariant& v : fields)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    // A user with rights (names) and a sell scope in userinfo, logged in.
    void UseUser(const QString& name, const QStringList& rights, const QString& sell = QString())
    {
        const qint64 user = Insert("userinfo", { { "name", name }, { "sell", sell } });
        for (const QString& r : rights) {
            const QVariant right = One(QStringLiteral("select id from rightinfo where name='%1'").arg(r));
            ASSERT_TRUE(right.isValid()) << r.toStdString();
            Insert("userright", { { "userid", user }, { "rightid", right }, { "ifhave", QStringLiteral("true") } });
        }
        m_main->OperatorName = name;
        ASSERT_EQ(LogInToServer(*m_module, name, QString()), QStringLiteral("true"));
        ASSERT_EQ(m_module->Call(QStringLiteral("setparam"), { name + QStringLiteral("|2024-03-01") }), QStringLiteral("deroziv|默认帐套"));
    }

    // Debits and credits of each document's journal, and each account
    // against its journal.
    QStringList JournalFaults()
    {
        QStringList faults;
        QSqlQuery q(m_business);
        q.exec(QStringLiteral("select j.checkid, sum(case when s.class like '/资产类%' or s.class like '/费用成本类%' then ifnull(j.zjmoney,0) else ifnull(j.jsmoney,0) end), "
                              "sum(case when s.class like '/资产类%' or s.class like '/费用成本类%' then ifnull(j.jsmoney,0) else ifnull(j.zjmoney,0) end) "
                              "from subchange j join subject s on s.id=j.subjectid group by j.checkid"));
        while (q.next())
            if (std::llround(q.value(1).toDouble() * 100) != std::llround(q.value(2).toDouble() * 100))
                faults << QStringLiteral("document %1 debits %2, credits %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        q.exec(QStringLiteral("select s.name, s.ljmoney, (select total(zjmoney) - total(jsmoney) from subchange j where j.subjectid=s.id) from subject s"));
        while (q.next())
            if (std::llround(q.value(1).toDouble() * 100) != std::llround(q.value(2).toDouble() * 100))
                faults << QStringLiteral("account %1 is %2, its journal %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return faults;
    }

    QVariant One(const QString& sql)
    {
        QSqlQuery q(m_business);
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    // Opens w for a new document of the kind and shows it; true once it is
    // the active window.
    static bool ShowNew(TFwcheck& w, const QString& entry, bool supermarket = false)
    {
        w.DocEntryName = entry;
        w.DocAction = QStringLiteral("添加");
        w.SupermarketMode = supermarket;
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    static int Column(TFwcheck& w, const QString& caption, bool second = false)
    {
        QTableWidget* g = w.Grid(second);
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->horizontalHeaderItem(c) && g->horizontalHeaderItem(c)->text() == caption)
                return c;
        return -1;
    }
    static QString Cell(QTableWidget* g, int row, int col)
    {
        const QTableWidgetItem* it = g->item(row - 1, col);
        return it ? it->text() : QString();
    }

    static bool Latin(const QString& text)
    {
        for (const QChar ch : text)
            if (ch.unicode() >= 128)
                return false;
        return true;
    }

    // Types into the grid's cell as a user does: a click on it unless the
    // cursor is there already, the first key starts the cell editor, the
    // rest go to it, Enter settles the cell.
    static void TypeCell(QTableWidget* grid, int row, int col, const QString& text)
    {
        if (grid->currentRow() != row - 1 || grid->currentColumn() != col) {
            const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QCoreApplication::processEvents();
        }
        if (!grid->hasFocus() && !grid->isAncestorOf(QApplication::focusWidget()))
            grid->setFocus();
        if (Latin(text)) {
            for (const QChar ch : text) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
                QTest::keyClicks(target, QString(ch));
            }
        } else {
            // Chinese comes through the input method, into an open editor.
            grid->edit(grid->currentIndex());
            QCoreApplication::processEvents();
            if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                editor->selectAll();
            QInputMethodEvent typed;
            typed.setCommitString(text);
            QApplication::sendEvent(QApplication::focusWidget(), &typed);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Types into a focused editor as a user does: Latin text key by key,
    // Chinese through the input method.
    static void TypeText(QWidget* editor, const QString& text)
    {
        if (Latin(text)) {
            QTest::keyClicks(editor, text);
            return;
        }
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(editor, &typed);
    }

    // The texts of the boxes shown so far.
    QStringList ShownTexts() const
    {
        QStringList texts;
        for (const auto& s : m_captured->shown)
            texts << s.text;
        return texts;
    }
    // The control of the header field whose efname is given.
    static QWidget* FieldControl(TFwcheck& w, const QString& efname)
    {
        for (const WritesetRow& r : w.Qgetset)
            if (r.efname.compare(efname, Qt::CaseInsensitive) == 0)
                return w.ControlOfOrd(r.ord);
        return nullptr;
    }

    QSqlDatabase m_business;
    std::unique_ptr<TFmain> m_main;
    QStringList m_questions;
};
