// The record editor against a real server: every shipped kind added,
// changed and viewed; a retail customer with a prescription; the same-name
// question; the Enter walk; choosers; a deleted record; the lens batch; the
// message reader and the one-record print; pictures of three forms.
#include "baseinfo/Uwbaseinfo.h"
#include "baseinfo/baseinfologic.h"
#include "choosershop.h"
#include "entry/samenamecustomer.h"
#include "documentfixture.h"
#include "modalsteps.h"
#include "pickers/Uchoose.h"
#include "shell/Udialog.h"
#include "pickers/treetext.h"
#include "shell/openers.h"
#include "showswhole.h"
#include "registry/registry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// Converts UTF-8 literals such as captions, kinds and values to QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// Drives TFwbaseinfo against the server. Questions, record picks, tree picks and dialogs are
// answered by hooks that the tests install.
class RecordEditor : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        RegisterAllWindowOpeners();
        // Installs an empty record picker and keeps the one it replaced, so that TearDown can put
        // it back.
        m_keptPicker = TFwcheck::SetRecordPicker({});
    }
    // Restores the kept picker and clears the tree picker and the dialog runner. The lambdas the
    // tests install capture locals by reference, and those locals no longer exist after the test.
    void TearDown() override
    {
        TFwcheck::SetRecordPicker(m_keptPicker);
        TFwbaseinfo::SetTreePicker({});
        SetDialogRunner({});
        DocumentFixture::TearDown();
    }

    // A base record written through the server; its id.
    qint64 Write(const QString& kind, const QString& text)
    {
        const QString reply = m_module->Call(QStringLiteral("writeBaseinfo"), { kind, U("添加"), U("0"), text, U("false") });
        bool ok = false;
        const qint64 id = reply.toLongLong(&ok);
        EXPECT_TRUE(ok) << reply.toStdString();
        return id;
    }
    // Reuses a record of that name if the table has one, otherwise writes it. more must begin with
    // "|^|", as in "|^|class=^=1".
    qint64 Ensure(const QString& table, const QString& kind, const QString& name, const QString& more = QString())
    {
        const QVariant id = One(QStringLiteral("select id from %1 where name='%2'").arg(table, name));
        if (id.isValid())
            return id.toLongLong();
        return Write(kind, QStringLiteral("name=^=") + name + more);
    }

    // Fills the required fields a new record of the kind left empty: links
    // with the records of ids (by table), dates, and unique texts.
    static void FillRequired(TFwbaseinfo& w, const QString& unique, const QHash<QString, qint64>& ids = {})
    {
        for (const WritesetRow& r : w.Qgetset) {
            const QStringList names = r.efname.split(QLatin1Char(','));
            const QString stored = names.size() == 3 ? names.at(1) : r.efname;
            if (r.require != U("true") || !w.Qbaseinfo.Text(stored).isEmpty())
                continue;
            if (names.size() == 3)
                w.SetFieldText(names.at(1), names.at(2) == U("name") ? U("总店") : QString::number(ids.value(r.etname)));
            else if (r.xzname == U("日期选择"))
                w.SetFieldText(r.efname, U("2024-03-01"));
            else
                w.SetFieldText(r.efname, unique);
        }
    }
    // Types into a field as a clerk does: a click into it, everything
    // selected, the keys.
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        bool latin = true;
        for (const QChar ch : text)
            latin = latin && ch.unicode() < 128;
        if (latin) {
            QTest::keyClicks(edit, text);
            return;
        }
        // Chinese comes through the input method.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(edit, &typed);
    }

    // Sets kind, action and id before show(), and points the global Fwbaseinfo at this window. id
    // defaults to 0 for 添加.
    static bool Show(TFwbaseinfo& w, const QString& kind, const QString& action, qint64 id = 0)
    {
        w.EntryKind = kind;
        w.EntryAction = action;
        w.RecordId = id;
        Fwbaseinfo = &w;
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    // Finds the control of the layout row with that caption, or nullptr when no row has it.
    static QWidget* Field(TFwbaseinfo& w, const QString& caption)
    {
        for (const WritesetRow& r : w.Qgetset)
            if (r.cfname == caption)
                return w.ControlOfOrd(r.ord);
        return nullptr;
    }
    // qobject_cast gives nullptr when the caption's control is not a QLineEdit, or not a QComboBox
    // for Combo.
    static QLineEdit* Edit(TFwbaseinfo& w, const QString& caption) { return qobject_cast<QLineEdit*>(Field(w, caption)); }
    static QComboBox* Combo(TFwbaseinfo& w, const QString& caption) { return qobject_cast<QComboBox*>(Field(w, caption)); }
    QStringList Shown() const
    {
        QStringList out;
        for (const ::Shown& s : m_captured->shown)
            out << s.text;
        return out;
    }

    // Fills a new record of kind as the batch's template, presses 批量录入
    // and answers the names of the goods of that product name, in order.
    QStringList RunBatch(const QString& kind, const QList<QPair<QString, QString>>& fields)
    {
        TFwbaseinfo w;
        EXPECT_TRUE(Show(w, kind, U("添加")));
        QString pm;
        for (const auto& [field, text] : fields) {
            w.SetFieldText(field, text);
            if (field == U("pm"))
                pm = text;
        }
        QTest::mouseClick(w.SpeedButton5, Qt::LeftButton);
        QSqlQuery q(m_business);
        EXPECT_TRUE(q.exec(U("select name, spelling from goods where pm='%1' order by id").arg(pm)));
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            EXPECT_EQ(q.value(1).toString(), BaseInfo::SearchCode(q.value(0).toString()));
        }
        return names;
    }

    // The picker that was in place before SetUp, put back by TearDown.
    TFwcheck::RecordPicker m_keptPicker;
};

// A picker answer with picked set and one row of field → value. The windows read it as the row the
// clerk chose.
TFwcheck::PickResult Picked(std::initializer_list<std::pair<const char*, QString>> values)
{
    TFwcheck::PickResult r;
    r.picked = true;
    QHash<QString, QString> row;
    for (const auto& v : values)
        row.insert(U(v.first), v.second);
    r.rows << row;
    return r;
}

} // namespace

// Every shipped kind: added through the server, then changed and viewed.
TEST_F(RecordEditor, EveryKindAddsChangesAndViews)
{
    // Ensure, not Write, so the shared store, employee, supplier and goods are reused if a record
    // of that name already exists.
    const qint64 store = Ensure(U("store"), U("分店仓库录入"), U("总店"), U("|^|class=^=1"));
    const qint64 employee = Ensure(U("employee"), U("员工录入"), U("王五"));
    const qint64 supplier = Ensure(U("customer"), U("供货商录入"), U("明月光学"), U("|^|class=^=/供货商"));
    const qint64 goods = Ensure(U("goods"), U("商品录入"), U("眼镜布"), U("|^|class=^=/其它"));
    // Borrowed and lent goods of one supplier are one row per goods item.
    const qint64 borrowed = Ensure(U("goods"), U("商品录入"), U("镜盒"), U("|^|class=^=/其它"));
    // Keyed by table name, because FillRequired looks links up by the layout row's etname.
    QHash<QString, qint64> ids { { U("store"), store }, { U("employee"), employee }, { U("customer"), supplier }, { U("goods"), goods } };
    QSqlQuery kinds(m_module->Dbsetdata);
    // Lists every layout with a 主表字段 row whose 主表名 names a table other than maincheck, minus the
    // lists named in the query.
    ASSERT_TRUE(kinds.exec(U("select distinct w.wname, t.etname from writeset w join writeset t on t.wname=w.wname and t.setname='主表名' "
                             "where w.setname='主表字段' and t.etname<>'maincheck' "
                             // the opening-balances lists and the user list, which no record editor shows
                             "and w.wname not in ('期初库存商品录入', '期初应收应付款录入', '期初客户消费金额录入', '现金银行期初录入', "
                             "'固定资产期初录入', '待摊费用期初录入', '用户信息录入') order by w.wname")));
    QList<QPair<QString, QString>> all;
    while (kinds.next())
        all.append({ kinds.value(0).toString(), kinds.value(1).toString() });
    // Any layout added or dropped changes the count of 35 and stops the test here.
    ASSERT_EQ(all.size(), 35);
    int n = 0;
    for (const auto& [kind, table] : all) {
        SCOPED_TRACE(kind.toStdString());
        // 样1, 样2 and so on, so that the unique fields of one kind never clash with those of
        // another.
        const QString unique = QStringLiteral("样%1").arg(++n);
        qint64 id = 0;
        {
            TFwbaseinfo w;
            w.PayYear = U("2024");
            w.PayMonth = U("3");
            // Formatted "id:K1:张三". The message-reader and date tests show the same layout.
            w.CustomerContext = QStringLiteral("%1:K1:张三").arg(supplier);
            ASSERT_TRUE(Show(w, kind, U("添加")));
            FillRequired(w, unique, ids);
            // Fields that FillRequired cannot fill from the layout alone. Lenses get their powers
            // and type, and goods get a class under their own kind, or /其它 for 商品录入 and 其它商品录入.
            if (BaseInfo::IsLensKind(kind)) {
                w.SetFieldText(U("qgd"), U("1.00"));
                w.SetFieldText(U("sgd"), U("0.50"));
                w.SetFieldText(U("jplx"), U("-/-"));
            }
            if (BaseInfo::IsGoodsKind(kind))
                w.SetFieldText(U("class"), kind == U("商品录入") || kind == U("其它商品录入") ? U("/其它") : U("/") + BaseInfo::KindName(kind));
            if (kind == U("储值卡录入"))
                w.SetFieldText(U("qcmoney"), U("100"));
            if (kind == U("科目录入"))
                w.SetFieldText(U("class"), U("/资产类"));
            if (BaseInfo::IsOpeningLoanKind(kind)) {
                if (kind.contains(U("借进")))
                    w.SetFieldText(U("goodsid"), QString::number(borrowed));
                w.SetFieldText(kind.contains(U("借进")) ? U("qcjjnumber") : U("qcjcnumber"), U("2"));
                // The cost price is set on the named control directly rather than through
                // SetFieldText.
                qobject_cast<QLineEdit*>(w.NamedControl(U("cbdj")))->setText(U("5"));
            }
            w.SpeedButton1->click();
            EXPECT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
            // The save sets RecordId to the id of the new record, so a positive id shows the add
            // went through.
            id = w.RecordId;
            ASSERT_GT(id, 0);
        }
        EXPECT_TRUE(One(QStringLiteral("select count(*) from %1 where id=%2").arg(table).arg(id)).toInt() == 1);
        {
            TFwbaseinfo w;
            ASSERT_TRUE(Show(w, kind, U("修改"), id));
            // In 修改, SpeedButton2 is disabled, and saving without changes keeps the same id.
            EXPECT_FALSE(w.SpeedButton2->isEnabled());
            w.SpeedButton1->click();
            EXPECT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(w.RecordId, id);
        }
        {
            TFwbaseinfo w;
            ASSERT_TRUE(Show(w, kind, U("查看"), id));
            // A message shown is read through 上一条 and 下一条 instead.
            EXPECT_EQ(w.SpeedButton1->isEnabled(), kind == U("消息录入"));
            EXPECT_EQ(w.SpeedButton2->isEnabled(), kind == U("消息录入"));
            for (QLineEdit* e : w.FieldArea()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
                EXPECT_FALSE(e->isEnabled());
            w.SpeedButton4->click();
        }
    }
    // Across all 35 kinds, no message box may have appeared.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char(' ')).toStdString();
    // A new card can be spent at once.
    EXPECT_EQ(One(U("select count(*) from card where ljmoney<>qcmoney")).toInt(), 0);
    EXPECT_GE(One(U("select count(*) from card where ljmoney=100")).toInt(), 1);
}

TEST_F(RecordEditor, RetailCustomerWithPrescriptionSavedReopenedAndChanged)
{
    qint64 id = 0;
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("零售客户录入"), U("添加")));
        EXPECT_TRUE(w.windowTitle().startsWith(U("零售客户添加")));
        EXPECT_EQ(Combo(w, U("球镜(右)"))->count(), 73);
        // Focus starts on 全名. Enter there fills spelling ZL from 赵六 and moves on to 会员卡号.
        EXPECT_EQ(QApplication::focusWidget(), Edit(w, U("全名")));
        Edit(w, U("全名"))->setText(U("赵六"));
        QTest::keyClick(Edit(w, U("全名")), Qt::Key_Return);
        EXPECT_EQ(w.Qbaseinfo.Text(U("spelling")), U("ZL"));
        EXPECT_EQ(QApplication::focusWidget(), Edit(w, U("会员卡号")));
        Combo(w, U("球镜(右)"))->setEditText(U("-2.00"));
        Combo(w, U("柱镜(右)"))->setEditText(U("-0.50"));
        Edit(w, U("联系电话"))->setText(U("13800000001"));
        Edit(w, U("联系电话"))->setFocus();
        QTest::keyClick(Edit(w, U("联系电话")), Qt::Key_Return);
        EXPECT_EQ(Edit(w, U("手机"))->text(), U("13800000001")); // an 11-digit phone is a mobile
        w.SpeedButton1->click();
        // A right cylinder of -0.50 with no axis is refused with a message asking for the right
        // axis, and nothing typed is cleared. The second save, with axis 90, succeeds.
        EXPECT_FALSE(w.RecordSaved);
        EXPECT_EQ(Shown(), QStringList { U("请录入右眼的轴向。") });
        EXPECT_EQ(Edit(w, U("全名"))->text(), U("赵六")); // nothing typed is lost
        Edit(w, U("轴向(右)"))->setText(U("90"));
        w.SpeedButton1->click();
        ASSERT_TRUE(w.RecordSaved);
        id = w.RecordId;
    }
    // The class /零售客户 was never typed but is saved. abc75, abc77 and abc79 hold the right sphere,
    // cylinder and axis that were entered.
    EXPECT_EQ(One(QStringLiteral("select abc75||'|'||abc77||'|'||abc79||'|'||class||'|'||spelling from customer where id=%1").arg(id)).toString(),
              U("-2.00|-0.50|90|/零售客户|ZL"));
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("零售客户录入"), U("修改"), id));
        EXPECT_EQ(Combo(w, U("球镜(右)"))->currentText(), U("-2.00"));
        // A sale audited while the editor is open moves the points.
        Exec(QStringLiteral("update customer set jf=50, xfmoney=500, gmcs=2 where id=%1").arg(id));
        Combo(w, U("球镜(右)"))->setEditText(U("-2.25"));
        w.SpeedButton1->click();
        ASSERT_TRUE(w.RecordSaved);
    }
    EXPECT_EQ(One(QStringLiteral("select abc75||'|'||jf||'|'||xfmoney||'|'||gmcs from customer where id=%1").arg(id)).toString(),
              U("-2.25|50.0|500.0|2.0"));
}

// The automatic number is a proposal: a number typed over it is saved as
// typed, the proposal kept is given by the server; a typed number that is
// already in use is refused as any duplicate goods number.
TEST_F(RecordEditor, ATypedNumberIsSavedAsTyped)
{
    struct Case {
        const char* kind;
        const char* caption;
        const char* typed; // nullptr: the proposal is kept
        const char* table;
        const char* cls;
    };
    const Case cases[] = {
        { "镜架录入", "商品编号", "6901234567892", "goods", "/镜架" },
        { "镜架录入", "商品编号", nullptr, "goods", "/镜架" },
        { "零售客户录入", "客户编号", "VIP0007", "customer", "/零售客户" },
        { "零售客户录入", "客户编号", nullptr, "customer", "/零售客户" },
        { "批发客户录入", "编号", "PF-EAST", "customer", "/批发客户" },
        { "供货商录入", "编号", "GH-SUN", "customer", "/供货商" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.typed ? c.typed : " (proposal)"));
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U(c.kind), U("添加")));
        QLineEdit* number = Edit(w, U(c.caption));
        ASSERT_NE(number, nullptr);
        const QString proposal = number->text();
        ASSERT_FALSE(proposal.isEmpty());
        // 编号样1, 编号样2 and so on keep the required texts of the cases apart.
        FillRequired(w, QStringLiteral("编号样%1").arg(++n));
        w.SetFieldText(U("class"), U(c.cls));
        // When typed is null the proposal is left in place.
        if (c.typed)
            TypeInto(number, U(c.typed));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        ASSERT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
        const QString stored = One(QStringLiteral("select number from %1 where id=%2").arg(QLatin1String(c.table)).arg(w.RecordId)).toString();
        if (c.typed) {
            EXPECT_EQ(stored, U(c.typed));
        } else {
            // The counter's next number: the proposal unless someone took it.
            const QString counter = One(QStringLiteral("select f_value from systemset where mkey='自动编号配置' and name='%1'")
                                            .arg(BaseInfo::CounterRowName(U(c.kind))))
                                        .toString();
            EXPECT_TRUE(stored.endsWith(counter.rightJustified(6, QLatin1Char('0')))) << stored.toStdString();
        }
    }
    // A number typed again for a second record: refused, nothing lost.
    struct Again {
        const char* kind;
        const char* caption;
        const char* typed;
        const char* cls;
        const char* refusal;
        const char* count;
    };
    // The same numbers as the first loop. They are now taken, so each save must be refused with
    // the kind's message, the typed number must stay in the field, and the count must stay 1.
    const Again again[] = {
        { "镜架录入", "商品编号", "6901234567892", "/镜架", "此镜架已经录入。", "select count(*) from goods where number='6901234567892'" },
        { "零售客户录入", "客户编号", "VIP0007", "/零售客户", "此零售客户已经录入。", "select count(*) from customer where number='VIP0007'" },
    };
    for (const Again& c : again) {
        SCOPED_TRACE(c.kind);
        m_captured->shown.clear();
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U(c.kind), U("添加")));
        FillRequired(w, U("编号样重复") + U(c.typed));
        w.SetFieldText(U("class"), U(c.cls));
        TypeInto(Edit(w, U(c.caption)), U(c.typed));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_FALSE(w.RecordSaved);
        EXPECT_EQ(Shown(), QStringList { U(c.refusal) });
        EXPECT_EQ(Edit(w, U(c.caption))->text(), U(c.typed));
        EXPECT_EQ(One(U(c.count)).toInt(), 1);
    }
}

// The goods number shows a 13-digit barcode whole in every goods form, in
// the ordinary and in the large font.
TEST_F(RecordEditor, AGoodsNumberShowsAThirteenDigitBarcodeWhole)
{
    const char* kinds[] = { "镜片录入", "镜架录入", "隐形眼镜录入", "太阳镜录入", "老花镜录入", "护理产品录入", "其它商品录入", "设备录入", "服务项目录入" };
    // Each goods form is checked once with the large-font setting off and once with it on.
    for (const char* large : { "false", "true" }) {
        Exec(U("update systemset set f_value='%1' where mkey='其它配置' and name='操作界面使用大字体'").arg(U(large)));
        for (const char* kind : kinds) {
            SCOPED_TRACE(std::string(kind) + (large == std::string("true") ? " large font" : ""));
            TFwbaseinfo w;
            ASSERT_TRUE(Show(w, U(kind), U("添加")));
            QLineEdit* number = Edit(w, U("商品编号"));
            ASSERT_NE(number, nullptr);
            TypeInto(number, U("6901234567892"));
            EXPECT_EQ(number->text(), U("6901234567892"));
            EXPECT_TRUE(ShowsWhole(number)) << number->width();
            EXPECT_LE(number->geometry().right(), w.FieldArea()->width()) << "the field stays inside the form";
        }
    }
    // Puts the large-font setting back to false.
    Exec(U("update systemset set f_value='false' where mkey='其它配置' and name='操作界面使用大字体'"));
}

// The receivable and the payable follow the documents: the editor shows
// them read-only and greyed, also where a layout left them editable; a key
// typed into one says where an opening balance goes, and a save keeps the
// balance the postings made.
TEST_F(RecordEditor, BalancesAreThePostingsOwnAndTheEditorSaysWhereAnOpeningGoes)
{
    const struct {
        const char* kind;
        const char* caption;
        const char* column;
        const char* hint;
        const char* root;
    } cases[] = {
        { "供货商录入", "应付款", "yfmoney", "应付款由业务单据记帐，不能在此录入；期初应付款请在“期初建帐”中录入。", "/供货商" },
        { "批发客户录入", "应收款", "ysmoney", "应收款由业务单据记帐，不能在此录入；期初应收款请在“期初建帐”中录入。", "/批发客户" },
        { "零售客户录入", "应收款", "ysmoney", "应收款由业务单据记帐，不能在此录入；期初应收款请在“期初建帐”中录入。", "/零售客户" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A layout edited to let the field be typed into.
        QSqlQuery local(m_module->Dbsetdata);
        // Makes the balance column editable in the layout, to show that the editor forces it
        // read-only regardless.
        ASSERT_TRUE(local.exec(U("update writeset set readonly='false' where wname='%1' and setname='主表字段' and efname='%2'")
                                   .arg(U(c.kind), U(c.column))));
        const qint64 id = Write(U(c.kind), U("name=^=往来%1|^|class=^=%2").arg(++n).arg(U(c.root)));
        // Writes the balance directly, as postings would.
        Exec(U("update customer set %1=120.5 where id=%2").arg(U(c.column)).arg(id));
        m_captured->shown.clear();
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U(c.kind), U("修改"), id));
        QLineEdit* balance = Edit(w, U(c.caption));
        ASSERT_NE(balance, nullptr);
        EXPECT_EQ(balance->text(), U("120.5"));
        EXPECT_TRUE(balance->isReadOnly());
        // A Base colour equal to the Window colour is what "greyed" means here.
        EXPECT_EQ(balance->palette().color(QPalette::Base), balance->palette().color(QPalette::Window)) << "greyed";
        EXPECT_EQ(balance->toolTip(), U(c.hint));
        // Hides any tooltip first, so that a visible tooltip after the typing must come from the
        // typing.
        QToolTip::hideText();
        TypeInto(balance, U("500"));
        // The typed 500 is dropped: the text stays 120.5, and the tooltip shows the hint.
        EXPECT_EQ(balance->text(), U("120.5"));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), U(c.hint));
        QToolTip::hideText();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
        // Saving the record keeps the 120.5 that the postings made.
        EXPECT_EQ(One(U("select %1 from customer where id=%2").arg(U(c.column)).arg(id)).toDouble(), 120.5);
    }
}

// Stores are told apart by number and by name: the editor refuses a store
// that takes another's, also when its own form lacks the number check (the
// writer refuses it then, and its words are shown).
TEST_F(RecordEditor, AStoreTakesNoOtherStoresNumberOrName)
{
    const qint64 east = Ensure(U("store"), U("分店仓库录入"), U("城东店"), U("|^|number=^=S901|^|class=^=1"));
    const qint64 north = Ensure(U("store"), U("分店仓库录入"), U("城北店"), U("|^|number=^=S902|^|class=^=1"));
    // East must be the older record, so that east is the first store in the third case.
    ASSERT_LT(east, north);
    // All stores numbered S9…, as "number:name" pairs. The snapshot before the saves must still
    // match after each refused save.
    const auto stores = [this] { return One(U("select group_concat(number||':'||name, ' ') from store where number like 'S9%'")).toString(); };
    const QString before = stores();
    struct Case {
        const char* name;
        const char* action;
        qint64 id;
        const char* number;
        const char* storeName;
        bool withoutFormCheck;
    };
    const Case cases[] = {
        { "a new store with a number in use", "添加", 0, "S901", "城西店", false },
        { "a new store with a name in use", "添加", 0, "S903", "城北店", false },
        { "the first store taking the second's number", "修改", east, "S902", "城东店", false },
        { "a new store with a number in use, an older form", "添加", 0, "S902", "城南店", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_captured->shown.clear();
        // Switches the layout's ifonly check on the number field on or off.
        const auto formCheck = [this](bool on) {
            QSqlQuery(m_module->Dbsetdata).exec(U("update writeset set ifonly='%1' where wname='分店仓库录入' and efname='number'")
                                                    .arg(on ? U("true") : U("false")));
        };
        // The destructor turns the check back on at the end of every pass, also when an ASSERT
        // leaves the pass early.
        struct Restore {
            std::function<void(bool)> set;
            ~Restore() { set(true); }
        } restore { formCheck };
        // With the form check off, the same refusal text is expected; the comment above the test
        // attributes it to the writer.
        formCheck(!c.withoutFormCheck);
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("分店仓库录入"), U(c.action), c.id));
        TypeInto(Edit(w, U("分店仓库编号")), U(c.number));
        TypeInto(Edit(w, U("分店仓库名称")), U(c.storeName));
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        EXPECT_FALSE(w.RecordSaved);
        EXPECT_EQ(Shown(), QStringList { U("此分店仓库已经录入。") });
        EXPECT_EQ(Edit(w, U("分店仓库编号"))->text(), U(c.number)) << "nothing typed is lost";
        EXPECT_EQ(stores(), before);
    }
}

TEST_F(RecordEditor, SameNameQuestionAnswers)
{
    // The name holds an apostrophe, so every SQL text with this name must double it, as count()
    // does.
    const qint64 first = Write(U("零售客户录入"), U("name=^=O'Brien|^|number=^=K77|^|class=^=/零售客户|^|hykh=^=C9|^|jf=^=30|^|gmcs=^=3"));
    auto count = [this] { return One(U("select count(*) from customer where name='O''Brien'")).toInt(); };
    QStringList asked;
    int answer = -1;
    // Records each question and checks that it offers three answers. It returns answer: -1 for
    // Cancel, 1 for Yes, 0 for No.
    TFwcheck::SetQuestioner([&](const QString& text, bool three) {
        asked << text;
        EXPECT_TRUE(three);
        return answer;
    });
    QList<TFwcheck::PickRequest> requests;
    // Always picks the first O'Brien, with its number K77 and card C9.
    TFwcheck::SetRecordPicker([&](const TFwcheck::PickRequest& req) {
        requests << req;
        return Picked({ { "id", QString::number(first) }, { "number", U("K77") }, { "hykh", U("C9") } });
    });
    TFwbaseinfo w;
    ASSERT_TRUE(Show(w, U("零售客户录入"), U("添加")));
    Edit(w, U("全名"))->setText(U("O'Brien"));
    Edit(w, U("手机"))->setText(U("13900000000"));
    // Cancel: back to the form.
    w.SpeedButton1->click();
    EXPECT_FALSE(w.RecordSaved);
    // Cancel asks once, saves nothing and leaves the typed name in place.
    EXPECT_EQ(asked, QStringList { U("已存在名叫【O'Brien】的客户。是否需要选择一个同名客户用于保存当前的客户资料？") });
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(Edit(w, U("全名"))->text(), U("O'Brien"));
    // Yes: saved over the picked one, which keeps its number, card and points.
    answer = 1;
    w.SpeedButton1->click();
    ASSERT_TRUE(w.RecordSaved);
    EXPECT_EQ(w.RecordId, first);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).mode, U("相同客户选择"));
    // The picker is limited to retail customers of that exact name, with the apostrophe doubled
    // inside the condition.
    EXPECT_EQ(requests.at(0).extraCondition, U("name='O''Brien' and class like '/零售客户%'"));
    EXPECT_EQ(count(), 1);
    // Yes saves over the picked record. Its number, card, points and purchase count stay, and the
    // new mobile 13900000000 is stored as bp.
    EXPECT_EQ(One(QStringLiteral("select number||'|'||hykh||'|'||bp||'|'||jf||'|'||gmcs from customer where id=%1").arg(first)).toString(),
              U("K77|C9|13900000000|30.0|3.0"));
    // No: a second customer of that name.
    TFwbaseinfo second;
    ASSERT_TRUE(Show(second, U("零售客户录入"), U("添加")));
    Edit(second, U("全名"))->setText(U("O'Brien"));
    // No saves a second customer of the same name.
    answer = 0;
    second.SpeedButton1->click();
    ASSERT_TRUE(second.RecordSaved);
    EXPECT_NE(second.RecordId, first);
    EXPECT_EQ(count(), 2);
}

// The document window and the record editor ask the same question of the
// same customers: a new retail customer is asked about only when a retail
// customer of his name is on file, the customers the picker then lists; a
// wholesale customer or a supplier of that name asks nothing and the save
// goes on.
TEST_F(RecordEditor, TheSameNameQuestionIsAskedOfRetailCustomersOnlyInBothWindows)
{
    choosershop::MakeShop([this](const QString& sql) { Exec(sql); });
    QStringList asked;
    // Answers Cancel, so a save that asks must stop and save nothing.
    TFwcheck::SetQuestioner([&](const QString& text, bool) {
        asked << text;
        return -1; // Cancel: the save stops where the question was asked
    });
    // After Cancel no picker may open. Opening it fails the test.
    TFwcheck::SetRecordPicker([](const TFwcheck::PickRequest&) {
        ADD_FAILURE() << "the picker opens only after Yes";
        return TFwcheck::PickResult();
    });
    struct Case {
        const char* kind; // the record on file
        const char* classRoot;
        const char* name;
        bool asks;
    };
    const Case cases[] = {
        { "零售客户录入", "/零售客户", "同名零售", true },
        { "批发客户录入", "/批发客户", "同名批发", false },
        { "供货商录入", "/供货商", "同名供货", false },
    };
    // Each window meets a name of its own: a save that goes on makes a
    // retail customer of the name it was given.
    const auto onFile = [this](const Case& c, const char* window) {
        const QString name = U(c.name) + U(window);
        Write(U(c.kind), U("name=^=") + name + U("|^|class=^=") + U(c.classRoot));
        return name;
    };
    const auto named = [this](const QString& name) { return One(U("select count(*) from customer where name='%1'").arg(name)).toInt(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        {
            SCOPED_TRACE("the record editor");
            const QString name = onFile(c, "甲");
            asked.clear();
            TFwbaseinfo w;
            ASSERT_TRUE(Show(w, U("零售客户录入"), U("添加")));
            Edit(w, U("全名"))->setText(name);
            w.SpeedButton1->click();
            EXPECT_EQ(asked, c.asks ? QStringList { SameNameCustomer::QuestionText(name) } : QStringList());
            EXPECT_EQ(w.RecordSaved, !c.asks);
            // Asked means cancelled, so only the record on file remains (1). Not asked means the
            // new retail customer was saved too (2).
            EXPECT_EQ(named(name), c.asks ? 1 : 2);
        }
        {
            SCOPED_TRACE("the document window");
            const QString name = onFile(c, "乙");
            asked.clear();
            // Counts the documents before the save, because the sale adds exactly one maincheck
            // row when it is not asked.
            const int documents = One(U("select count(*) from maincheck")).toInt();
            TFwcheck w;
            ASSERT_TRUE(ShowNew(w, U("零售单录入")));
            w.NamedEdit(QStringLiteral("khname"))->setText(name);
            // One line of G001, from choosershop's shop, so that the sale has something to save.
            TypeCell(w.Grid(), 1, Column(w, U("商品编号")), U("G001"));
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(asked, c.asks ? QStringList { SameNameCustomer::QuestionText(name) } : QStringList());
            EXPECT_EQ(w.DocSaved, !c.asks);
            EXPECT_EQ(One(U("select count(*) from maincheck")).toInt(), documents + (c.asks ? 0 : 1));
        }
    }
}

TEST_F(RecordEditor, EnterWalkChoosersAndWrapSave)
{
    Ensure(U("store"), U("分店仓库录入"), U("总店"), U("|^|class=^=1"));
    QList<TFwcheck::PickRequest> requests;
    bool cancel = true;
    // 员工选择 returns an empty result while cancel is true, then 王五. Every other mode returns 总店.
    TFwcheck::SetRecordPicker([&](const TFwcheck::PickRequest& req) {
        requests << req;
        if (req.mode == U("员工选择") && cancel)
            return TFwcheck::PickResult {};
        if (req.mode == U("员工选择"))
            return Picked({ { "name", U("王五") } });
        return Picked({ { "name", U("总店") } });
    });
    TFwbaseinfo w;
    w.PayYear = U("2024");
    w.PayMonth = U("4");
    ASSERT_TRUE(Show(w, U("工资录入"), U("添加")));
    EXPECT_EQ(Edit(w, U("年份"))->text(), U("2024"));
    // The store through its chooser button.
    const int deptOrd = [&] {
        for (const WritesetRow& r : w.Qgetset)
            if (r.cfname == U("部门"))
                return r.ord;
        return -1;
    }();
    QToolButton* button = nullptr;
    for (QToolButton* b : w.FieldArea()->findChildren<QToolButton*>())
        if (b->property("tag").toInt() == deptOrd)
            button = b;
    ASSERT_TRUE(button);
    button->click();
    // The button pick fills both the edit and the buffer field bm.
    EXPECT_EQ(Edit(w, U("部门"))->text(), U("总店"));
    EXPECT_EQ(w.Qbaseinfo.Text(U("bm")), U("总店"));
    // Enter in the empty name opens its chooser: cancelled, then picked.
    QLineEdit* name = Edit(w, U("职员姓名"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    // The cancelled pick leaves the name empty and keeps focus on it, so the walk does not go on.
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), name);
    cancel = false;
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), U("王五"));
    // Three requests: the store button and two 员工选择, one cancelled and one picked.
    EXPECT_EQ(requests.size(), 3);
    Edit(w, U("基本工资"))->setText(U("3000"));
    Edit(w, U("提成"))->setText(U("500"));
    Edit(w, U("个税"))->setText(U("100"));
    // Enter in the last field wraps to the first and saves.
    QLineEdit* last = Edit(w, U("实发工资"));
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    // Enter in the last field saves and closes the window.
    EXPECT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(w.isVisible());
    // yfmoney 3000 + 500 = 3500, ykmoney 100, sfmoney 3500 − 100 = 3400. nf and yf come from
    // PayYear and PayMonth.
    EXPECT_EQ(One(QStringLiteral("select bm||'|'||employeename||'|'||yfmoney||'|'||ykmoney||'|'||sfmoney||'|'||nf||'|'||yf from pay where id=%1")
                      .arg(w.RecordId))
                  .toString(),
              U("总店|王五|3500.0|100.0|3400.0|2024|4"));
}

// The owner of a new card typed into 所属客户 and Enter, as the customer
// fields of the documents take a typed name: one customer of that name or
// search code fills the field, several open the picker on them, none is
// said and the field keeps the text. The save keeps the owner found and
// never stores a text that names no customer; an empty owner saves as
// before.
TEST_F(RecordEditor, ACardsOwnerTypedIsLookedUpAndANameOfNoCustomerIsNotSaved)
{
    const qint64 first = Write(U("零售客户录入"), U("number=^=KZ01|^|name=^=李卡甲|^|class=^=/零售客户|^|spelling=^=LKJ"));
    Write(U("零售客户录入"), U("number=^=KZ02|^|name=^=王卡乙|^|class=^=/零售客户|^|spelling=^=WKY"));
    const qint64 third = Write(U("零售客户录入"), U("number=^=KZ03|^|name=^=王卡乙丙|^|class=^=/零售客户|^|spelling=^=WKYB"));
    const QStringList owners { U("李卡甲"), U("王卡乙"), U("王卡乙丙") };
    const QString none = U("没有找到所属客户“赵无卡”，请重新选择所属客户。");
    auto cards = [this] { return One(U("select count(*) from card")).toInt(); };
    struct Case {
        const char* typed;
        QStringList listed; // the owners the picker lists; empty: no picker
        const char* pick;
        const char* box;
        qint64 owner; // the card's customer after the save; 0: not saved
        const char* shows;
    };
    // 王卡乙 matches both 王卡乙 and 王卡乙丙, so the picker lists both. The lower-case lkj finds 李卡甲 by its
    // spelling LKJ. 赵无卡 names no customer, so the message appears and the text stays in the field.
    const Case cases[] = {
        { "李卡甲", {}, "", "", first, "李卡甲" },
        { "lkj", {}, "", "", first, "李卡甲" },
        { "王卡乙", { U("王卡乙"), U("王卡乙丙") }, "王卡乙丙", "", third, "王卡乙丙" },
        { "赵无卡", {}, "", "没有找到所属客户“赵无卡”，请重新选择所属客户。", 0, "赵无卡" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_captured->shown.clear();
        const int before = cards();
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("储值卡录入"), U("添加")));
        TypeInto(Edit(w, U("卡号")), QStringLiteral("KC%1").arg(++n));
        QLineEdit* owner = Edit(w, U("所属客户"));
        ASSERT_TRUE(owner);
        TypeInto(owner, U(c.typed));
        QStringList listed;
        ModalSteps steps;
        // The picker step is set up only where the case expects a picker.
        if (!c.listed.isEmpty())
            steps.On<TFchoose>([&](TFchoose* p) {
                int chosen = 0;
                // Collects each owner name shown, walking rows from 1. It rejects the picker when
                // the case's pick is not listed, and otherwise selects that row and presses Enter
                // on the grid.
                for (int r = 1; r <= p->RowCount(); ++r)
                    for (int col = 0; col < p->ColumnCount(); ++col)
                        if (owners.contains(p->Cell(r, col))) {
                            listed << p->Cell(r, col);
                            if (p->Cell(r, col) == U(c.pick))
                                chosen = r;
                        }
                if (chosen == 0) {
                    p->reject();
                    return;
                }
                p->StringGrid1->setFocus();
                p->SetCurrentRow(chosen);
                QTest::keyClick(p->StringGrid1, Qt::Key_Return);
            });
        QTest::keyClick(owner, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(steps.done()) << "the picker did not come up";
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(Shown(), *c.box ? QStringList { U(c.box) } : QStringList());
        EXPECT_EQ(owner->text(), U(c.shows));
        // Focus stays on the owner field only when no customer was found. A found owner lets the
        // walk go on.
        EXPECT_EQ(QApplication::focusWidget() == owner, c.owner == 0) << "the walk goes on from a found owner";
        m_captured->shown.clear();
        w.SpeedButton1->click();
        EXPECT_EQ(w.RecordSaved, c.owner != 0) << Shown().join(QLatin1Char(' ')).toStdString();
        if (c.owner != 0) {
            EXPECT_EQ(One(QStringLiteral("select customerid from card where id=%1").arg(w.RecordId)).toLongLong(), c.owner);
        } else {
            // The save is refused with the same not-found message, no card is added, and focus
            // returns to the owner field.
            EXPECT_EQ(Shown(), QStringList { none });
            EXPECT_EQ(cards(), before);
            EXPECT_EQ(QApplication::focusWidget(), owner);
        }
    }

    // A found owner typed over is no owner any more: the save says so.
    TFwbaseinfo over;
    ASSERT_TRUE(Show(over, U("储值卡录入"), U("添加")));
    TypeInto(Edit(over, U("卡号")), U("KC-OVER"));
    QLineEdit* owner = Edit(over, U("所属客户"));
    TypeInto(owner, U("李卡甲"));
    QTest::keyClick(owner, Qt::Key_Return);
    // Enter on 李卡甲 stored its id in customerid. The name typed over it must then make the save
    // refuse, even with that key still held.
    ASSERT_EQ(over.Qbaseinfo.Text(U("customerid")), QString::number(first));
    TypeInto(owner, U("赵无卡"));
    m_captured->shown.clear();
    over.SpeedButton1->click();
    EXPECT_FALSE(over.RecordSaved);
    EXPECT_EQ(Shown(), QStringList { none });

    // No owner at all: the card is saved without one.
    TFwbaseinfo empty;
    ASSERT_TRUE(Show(empty, U("储值卡录入"), U("添加")));
    TypeInto(Edit(empty, U("卡号")), U("KC-EMPTY"));
    m_captured->shown.clear();
    empty.SpeedButton1->click();
    ASSERT_TRUE(empty.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
    // A card saved without an owner stores customerid 0.
    EXPECT_EQ(One(QStringLiteral("select customerid from card where id=%1").arg(empty.RecordId)).toLongLong(), 0);
}

// A supplier already in 供货商 is not added again: picked over the supplier
// the last goods item proposes, three frames in a row keep one supplier;
// another supplier goes after it, once; and a list an older item holds
// twice is proposed once.
TEST_F(RecordEditor, ASupplierAlreadyListedIsNotAddedAgain)
{
    Ensure(U("customer"), U("供货商录入"), U("明光镜片厂"), U("|^|class=^=/供货商"));
    Ensure(U("customer"), U("供货商录入"), U("远方光学"), U("|^|class=^=/供货商"));
    // Finds the 供货商 chooser button by the tag it shares with the edit. It walks the picker's tree
    // depth-first until the supplier appears in the list, and fails with a reject if it never
    // does.
    auto pickWithButton = [](TFwbaseinfo& w, const QString& supplier) {
        QLineEdit* e = Edit(w, U("供货商"));
        QToolButton* button = nullptr;
        for (QToolButton* b : w.FieldArea()->findChildren<QToolButton*>())
            if (b->property("tag") == e->property("tag"))
                button = b;
        ASSERT_TRUE(button);
        ModalSteps steps;
        steps.On<TFchoose>([&](TFchoose* p) {
            // The list waits for a node of the tree, as the clerk clicks one.
            auto rowOf = [&] {
                for (int r = 1; r <= p->RowCount(); ++r)
                    for (int col = 0; col < p->ColumnCount(); ++col)
                        if (p->Cell(r, col) == supplier)
                            return r;
                return 0;
            };
            for (QTreeWidgetItem* node : TreeItemsInOrder(p->TreeView1)) {
                if (rowOf() > 0)
                    break;
                p->TreeView1->setCurrentItem(node);
                QCoreApplication::processEvents();
            }
            if (rowOf() == 0) {
                ADD_FAILURE() << "the picker does not list " << supplier.toStdString();
                p->reject();
                return;
            }
            p->StringGrid1->setFocus();
            p->SetCurrentRow(rowOf());
            QTest::keyClick(p->StringGrid1, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(steps.done());
    };
    // A new frame with its required fields filled, a name of its own (供架1, 供架2, …) and class /镜架.
    auto newFrame = [this](TFwbaseinfo& w, int n) {
        EXPECT_TRUE(Show(w, U("镜架录入"), U("添加")));
        FillRequired(w, QStringLiteral("供架%1").arg(n));
        w.SetFieldText(U("name"), QStringLiteral("供架%1").arg(n));
        w.SetFieldText(U("class"), U("/镜架"));
    };
    // The goods item saved last holds no supplier.
    Write(U("镜架录入"), U("name=^=供架零|^|class=^=/镜架"));
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        TFwbaseinfo w;
        newFrame(w, n);
        // Each frame after the first proposes the supplier of the frame saved before it. Picking
        // that supplier again must leave a single name.
        EXPECT_EQ(Edit(w, U("供货商"))->text(), n == 1 ? QString() : U("明光镜片厂"));
        pickWithButton(w, U("明光镜片厂"));
        EXPECT_EQ(Edit(w, U("供货商"))->text(), U("明光镜片厂"));
        w.SpeedButton1->click();
        ASSERT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(One(QStringLiteral("select ghs from goods where id=%1").arg(w.RecordId)).toString(), U("明光镜片厂"));
    }
    {
        TFwbaseinfo w;
        newFrame(w, 4);
        pickWithButton(w, U("远方光学"));
        pickWithButton(w, U("明光镜片厂"));
        pickWithButton(w, U("远方光学"));
        // Frame 4 proposes 明光镜片厂. Picking 远方光学 appends it. The repeated 明光镜片厂 and 远方光学 add
        // nothing, leaving "明光镜片厂,远方光学".
        EXPECT_EQ(Edit(w, U("供货商"))->text(), U("明光镜片厂,远方光学"));
    }
    // An item saved with its supplier twice proposes it once.
    Write(U("镜架录入"), U("name=^=供架旧|^|class=^=/镜架|^|ghs=^=明光镜片厂,远方光学,明光镜片厂"));
    TFwbaseinfo w;
    newFrame(w, 5);
    // The stored list "明光镜片厂,远方光学,明光镜片厂" is proposed with each name once, in the order each first
    // appears.
    EXPECT_EQ(Edit(w, U("供货商"))->text(), U("明光镜片厂,远方光学"));
}

TEST_F(RecordEditor, EnterInADateFieldMovesPastItsPickerAndNeverSaves)
{
    TFwbaseinfo w;
    w.CustomerContext = U("1:K1:张三");
    ASSERT_TRUE(Show(w, U("事务录入"), U("添加")));
    EXPECT_TRUE(w.windowTitle().contains(U("【客户编号：K1   客户全名：张三】")));
    QLineEdit* date = Edit(w, U("提醒日期"));
    EXPECT_EQ(date->text(), U("2024-03-01"));
    date->setFocus();
    // Enter in the date field moves focus to 是否已处理, past the date picker. The window stays open
    // and nothing is saved.
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Field(w, U("是否已处理")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.RecordSaved);
    // A category pick, and a cancelled one that leaves the field.
    QString answer = U("/事务类别/提醒内容");
    // Checks that the picker is asked for 事务类别 and returns answer as the path. An empty answer
    // returns false, which stands for a cancelled pick.
    TFwbaseinfo::SetTreePicker([&](const QString& kind, QString* path) {
        EXPECT_EQ(kind, U("事务类别"));
        *path = answer;
        return !answer.isEmpty();
    });
    QLineEdit* cls = Edit(w, U("类别"));
    cls->setFocus();
    QTest::keyClick(cls, Qt::Key_Return);
    EXPECT_EQ(cls->text(), U("/事务类别/提醒内容"));
    cls->clear();
    answer.clear();
    QTest::keyClick(cls, Qt::Key_Return);
    // The cancelled pick leaves the cleared field empty, with focus still on it.
    EXPECT_EQ(cls->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), cls);
}

TEST_F(RecordEditor, ADeletedRecordOpensEmpty)
{
    TFwbaseinfo w;
    // 987654 is an id that no employee has. The window shows one 提示 message, builds no line edits,
    // and disables every button except SpeedButton4.
    ASSERT_TRUE(Show(w, U("员工录入"), U("修改"), 987654));
    EXPECT_EQ(Shown(), QStringList { U("本条数据已被别的用户删除。") });
    EXPECT_EQ(m_captured->shown.at(0).caption, U("提示"));
    EXPECT_TRUE(w.FieldArea()->findChildren<QLineEdit*>().isEmpty());
    for (QPushButton* b : { w.SpeedButton1, w.SpeedButton2, w.SpeedButton3, w.SpeedButton5, w.SpeedButton6, w.SpeedButton7 })
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(w.SpeedButton4->isEnabled());
}

TEST_F(RecordEditor, AFailedWriteKeepsTheForm)
{
    const qint64 id = Write(U("员工录入"), U("name=^=孙八|^|class=^=/其它"));
    TFwbaseinfo w;
    ASSERT_TRUE(Show(w, U("员工录入"), U("修改"), id));
    Edit(w, U("手机"))->setText(U("13700000000"));
    // Deleted by another user while the form is open: the writer answers false.
    Exec(QStringLiteral("delete from employee where id=%1").arg(id));
    w.SpeedButton1->click();
    EXPECT_FALSE(w.RecordSaved);
    EXPECT_EQ(Shown(), QStringList { U("操作失败。") });
    EXPECT_TRUE(w.isVisible());
    // After 操作失败 the window stays open, and both the edit and its buffer field bp keep the typed
    // mobile.
    EXPECT_EQ(Edit(w, U("手机"))->text(), U("13700000000"));
    EXPECT_EQ(w.Qbaseinfo.Text(U("bp")), U("13700000000"));
}

TEST_F(RecordEditor, FrameBatchOverModelsAndColoursOfTheDictionary)
{
    // Dictionary rows with ids 9001 to 9004. 9002 is a 民族 row between the model and the colours.
    Exec(U("insert into systemparam (id, mkey, pname, pvalue) values (9001, '数据字典', '型号', 'A1'), (9002, '数据字典', '民族', '某族'), "
           "(9003, '数据字典', '颜色', '黑'), (9004, '数据字典', '颜色', '金')"));
    SetDialogRunner([](TFdialog& d) {
        EXPECT_EQ(d.DialogMode, U("型号颜色范围录入"));
        // The results are ids. The expected names show that the colour range 9002 to 9004 gives
        // only the 颜色 rows 黑 and 金, and that the models give A1 alone. Each name is
        // pm：model：colour.
        d.Results = QStringList { U("9001"), U("0"), U("9002"), U("9004") };
        d.Accepted = true;
    });
    TFwbaseinfo w;
    ASSERT_TRUE(Show(w, U("镜架录入"), U("添加")));
    w.SetFieldText(U("pm"), U("框"));
    w.SetFieldText(U("class"), U("/镜架/框"));
    w.SpeedButton5->click();
    QSqlQuery q(m_business);
    ASSERT_TRUE(q.exec(U("select name from goods where pm='框' order by id")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, (QStringList { U("框：A1：黑"), U("框：A1：金") }));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char(' ')).toStdString();
}

// The batch entry through its own range dialog, as the clerk meets it in a
// session where nothing else opened the dialog before: the dialog shows its
// fields, and every record of the batch is named by the same rule (the
// 规格 the clerk typed into the template names none of them).
TEST_F(RecordEditor, FrameBatchThroughItsRangeDialogNamesEveryRecordAlike)
{
    Exec(U("insert into systemparam (id, mkey, pname, pvalue) values (9101, '数据字典', '型号', 'A1'), "
           "(9102, '数据字典', '颜色', '红'), (9103, '数据字典', '颜色', '蓝')"));
    // Keeps the TFchoose opener so that it can be put back after the batch.
    const WindowOpener keptPicker = FindWindowOpener(U("TFchoose"));
    // Replaces the colour picker: it must be opened in 颜色选择 mode and answers 蓝.
    RegisterWindowOpener(U("TFchoose"), [](WindowFields& f) {
        EXPECT_EQ(f.value(U("ChooseMode")), U("颜色选择"));
        f.set(U("Picked"), U("true"));
        f.set(U("ResultSet.pvalue"), U("蓝"));
    });
    ModalSteps steps;
    // The dialog starts from the template's model A1 and colour 红. The end colour's button, Tag
    // 13, fills edit4 through the replaced picker, and OK starts the batch.
    steps.On<TFdialog>([](TFdialog* d) {
        EXPECT_EQ(d->windowTitle(), U("对话框"));
        EXPECT_EQ(d->GroupBox1->title(), U("请输入型号颜色的范围"));
        EXPECT_EQ(d->Text(U("edit1")), U("A1"));
        EXPECT_EQ(d->Text(U("edit3")), U("红"));
        QToolButton* endColour = nullptr;
        for (auto* b : d->findChildren<QToolButton*>())
            if (b->property("Tag").toInt() == 13 && b->isVisible())
                endColour = b;
        if (!endColour || !d->OkButton) {
            ADD_FAILURE() << "the range dialog shows no fields";
            d->reject();
            return;
        }
        QTest::mouseClick(endColour, Qt::LeftButton);
        EXPECT_EQ(d->Text(U("edit4")), U("蓝"));
        QTest::mouseClick(d->OkButton, Qt::LeftButton);
    });
    const QStringList names
        = RunBatch(U("镜架录入"), { { U("pm"), U("明月") }, { U("xh"), U("A1") }, { U("gg"), U("G9") }, { U("color"), U("红") }, { U("class"), U("/镜架/框") } });
    RegisterWindowOpener(U("TFchoose"), keptPicker);
    EXPECT_TRUE(steps.done());
    // Each name is pm：model：colour. The 规格 G9 typed into the template appears in none of them.
    EXPECT_EQ(names, (QStringList { U("明月：A1：红"), U("明月：A1：蓝") }));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char(' ')).toStdString();
}

TEST_F(RecordEditor, LensBatchThroughItsRangeDialogTypedAtTheKeys)
{
    ModalSteps steps;
    steps.On<TFdialog>([](TFdialog* d) {
        auto* end = d->Find<QLineEdit>(U("edit2"));
        if (!end) {
            ADD_FAILURE() << "the range dialog shows no fields";
            d->reject();
            return;
        }
        EXPECT_EQ(d->GroupBox1->title(), U("请输入度数范围"));
        // The start power comes in as 0.00. Ctrl+A selects the whole end field, so 0.50 replaces
        // its text rather than being added to it.
        EXPECT_EQ(d->Text(U("edit1")), U("0.00"));
        QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(end, U("0.50")); // the cylinder stays 0.00 to 0.00
        QTest::keyClick(d->Find<QComboBox>(U("combobox2")), Qt::Key_Return); // the last field accepts
    });
    const QStringList names
        = RunBatch(U("镜片录入"), { { U("pm"), U("键入片") }, { U("zsl"), U("1.60") }, { U("jplx"), U("-/-") }, { U("class"), U("/镜片/键入") } });
    EXPECT_TRUE(steps.done());
    // With lens type -/- the powers run negative in steps of 0.25: 0.00, -0.25 and -0.50, all with
    // cylinder 0.00.
    EXPECT_EQ(names, (QStringList { U("键入片：1.60：0.00/0.00"), U("键入片：1.60：-0.25/0.00"), U("键入片：1.60：-0.50/0.00") }));
}

TEST_F(RecordEditor, EveryLensOfABatchTakesTheTypedStockLimits)
{
    SetDialogRunner([&](TFdialog& d) {
        d.Results = QStringList { U("1"), U("5"), U("0"), U("0"), U("0.25"), U("0.25") }; // six powers
        d.Accepted = true;
    });
    const QStringList names = RunBatch(U("镜片录入"), { { U("pm"), U("限量片") }, { U("zsl"), U("1.56") }, { U("jplx"), U("-/-") },
                                                        { U("class"), U("/镜片/限量") }, { U("uplimit"), U("10") }, { U("downlimit"), U("3") } });
    // Six lenses are made, and each must carry the template's uplimit 10 and downlimit 3.
    ASSERT_EQ(names.size(), 6);
    QSqlQuery q(m_business);
    ASSERT_TRUE(q.exec(U("select name, uplimit, downlimit from goods where pm='限量片' order by id")));
    while (q.next()) {
        EXPECT_EQ(q.value(1).toDouble(), 10) << q.value(0).toString().toStdString();
        EXPECT_EQ(q.value(2).toDouble(), 3) << q.value(0).toString().toStdString();
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char(' ')).toStdString();
}

// A new lens proposes what the last lens had, never the class and prices
// of a frame saved after it; a kind without goods of its own proposes
// nothing.
TEST_F(RecordEditor, ANewGoodsRecordProposesFromTheLastOfItsOwnKind)
{
    // A lens is written first and a frame after it, so the frame is the last goods saved.
    Write(U("镜片录入"), U("name=^=上片|^|pm=^=上片|^|class=^=/镜片/单光|^|jhprice=^=12|^|lsprice=^=60|^|unit=^=片"));
    Write(U("镜架录入"), U("name=^=后架|^|pm=^=后架|^|class=^=/镜架|^|jhprice=^=40|^|lsprice=^=100|^|unit=^=副"));
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("镜片录入"), U("添加")));
        // The lens editor must propose the lens's class, prices and unit, not those of the frame
        // saved after it.
        EXPECT_EQ(w.Qbaseinfo.Text(U("class")), U("/镜片/单光"));
        EXPECT_EQ(w.Qbaseinfo.Number(U("lsprice")), 60);
        EXPECT_EQ(w.Qbaseinfo.Number(U("jhprice")), 12);
        EXPECT_EQ(w.Qbaseinfo.Text(U("unit")), U("片"));
    }
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("镜架录入"), U("添加")));
        EXPECT_EQ(w.Qbaseinfo.Text(U("class")), U("/镜架"));
        EXPECT_EQ(w.Qbaseinfo.Number(U("lsprice")), 100);
    }
    // With no 太阳镜 goods left, the 太阳镜 editor proposes an empty class and price 0.
    Exec(U("delete from goods where class like '/太阳镜%'"));
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("太阳镜录入"), U("添加")));
        EXPECT_EQ(w.Qbaseinfo.Text(U("class")), QString());
        EXPECT_EQ(w.Qbaseinfo.Number(U("lsprice")), 0);
    }
}

// The full name composed on entering its field is a proposal: what the
// clerk types replaces it, whether he tabbed or clicked into the field.
TEST_F(RecordEditor, TypingIntoTheComposedFullNameReplacesIt)
{
    for (const bool click : { false, true }) {
        SCOPED_TRACE(click ? "click" : "tab");
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("镜架录入"), U("添加")));
        w.SetFieldText(U("pm"), U("测试架"));
        QLineEdit* full = Edit(w, U("商品全名"));
        ASSERT_TRUE(full);
        if (click)
            QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(full->width() / 2, full->height() / 2));
        else
            full->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(full->hasFocus());
        // Entering 商品全名 proposes the composed name 测试架, taken from pm.
        EXPECT_EQ(full->text(), U("测试架"));
        QInputMethodEvent typed;
        typed.setCommitString(U("测试架"));
        QApplication::sendEvent(full, &typed);
        // Committing 测试架 must replace the proposal, giving 测试架 rather than 测试架测试架, and the buffer
        // field name must follow.
        EXPECT_EQ(full->text(), U("测试架"));
        EXPECT_EQ(w.Qbaseinfo.Text(U("name")), U("测试架"));
    }
}

TEST_F(RecordEditor, LensBatchOfNineAndItsRerunThatCreatesNone)
{
    const qint64 stores = One(U("select count(*) from store")).toLongLong();
    const qint64 before = One(U("select count(*) from goods where pm='批量片'")).toLongLong();
    ASSERT_EQ(before, 0);
    int dialogs = 0;
    SetDialogRunner([&](TFdialog& d) {
        ++dialogs;
        EXPECT_EQ(d.DialogMode, U("度数范围录入"));
        // Nine lenses: spheres -1.00, -1.50 and -2.00 in steps of 0.50, and cylinders -0.50, -0.75
        // and -1.00 in steps of 0.25. The cylinder changes fastest, from -1.00/-0.50 through
        // -1.00/-0.75 to the last, -2.00/-1.00.
        d.Results = QStringList { U("4"), U("2"), U("2"), U("2"), U("0.50"), U("0.25") };
        d.Accepted = true;
    });
    for (int run = 0; run < 2; ++run) {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("镜片录入"), U("添加")));
        ASSERT_TRUE(w.SpeedButton5->isVisible());
        w.SetFieldText(U("pm"), U("批量片"));
        w.SetFieldText(U("zsl"), U("1.56"));
        w.SetFieldText(U("jplx"), U("-/-"));
        w.SetFieldText(U("class"), U("/镜片/批量"));
        w.SetFieldText(U("lsprice"), U("120"));
        w.SpeedButton5->click();
        EXPECT_FALSE(w.BatchEntryActive);
        // The second run opens the dialog again but must leave the count at 9, adding no lens
        // twice.
        EXPECT_EQ(One(U("select count(*) from goods where pm='批量片'")).toLongLong(), 9);
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char(' ')).toStdString();
    QSqlQuery q(m_business);
    ASSERT_TRUE(q.exec(U("select name, qgd, sgd, lsprice, spelling from goods where pm='批量片' order by id")));
    QStringList names;
    while (q.next()) {
        names << q.value(0).toString();
        EXPECT_EQ(q.value(3).toDouble(), 120);
        EXPECT_EQ(q.value(4).toString(), BaseInfo::SearchCode(q.value(0).toString()));
    }
    EXPECT_EQ(names.first(), U("批量片：1.56：-1.00/-0.50"));
    EXPECT_EQ(names.at(1), U("批量片：1.56：-1.00/-0.75"));
    EXPECT_EQ(names.last(), U("批量片：1.56：-2.00/-1.00"));
    // Each lens gets one storegoods row per store.
    EXPECT_EQ(One(U("select count(*) from storegoods where goodsid in (select id from goods where pm='批量片')")).toLongLong(), 9 * stores);
}

// A batch of contact lenses is one lot: its 批号 and 效期 reach every lens
// of it, and a second lot over the same powers makes lenses of its own
// (the lot ends their names) instead of stopping at the first.
TEST_F(RecordEditor, ContactLensLotsReachEveryLensOfTheirBatch)
{
    SetDialogRunner([&](TFdialog& d) {
        EXPECT_EQ(d.DialogMode, U("度数范围录入"));
        EXPECT_EQ(d.Inputs.value(2), U("-/-")) << "the dialog checks signs against the lens type";
        // Three lenses, -1.00, -1.25 and -1.50, with cylinder 0.
        d.Results = QStringList { U("4"), U("2"), U("0"), U("0"), U("0.25"), U("0.25") };
        d.Accepted = true;
    });
    const struct {
        const char* lot;
        const char* expiry;
    } lots[] = { { "L1", "2027-06-30" }, { "L2", "2027-12-31" } };
    for (const auto& lot : lots) {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("隐形眼镜录入"), U("添加")));
        w.SetFieldText(U("pm"), U("批量隐形"));
        w.SetFieldText(U("jplx"), U("-/-"));
        w.SetFieldText(U("class"), U("/隐形眼镜/批量"));
        w.SetFieldText(U("spph"), U(lot.lot));
        w.SetFieldText(U("spxq"), U(lot.expiry));
        w.SpeedButton5->click();
        EXPECT_FALSE(w.BatchEntryActive);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char(' ')).toStdString();
    QSqlQuery q(m_business);
    ASSERT_TRUE(q.exec(U("select name||'|'||spph||'|'||spxq from goods where pm='批量隐形' order by id")));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    // The batch number ends each name, so lot L2 makes three new lenses rather than meeting L1's.
    // Each row carries its own lot's number and expiry.
    EXPECT_EQ(rows, (QStringList { U("批量隐形：-1.00/0.00：批号L1|L1|2027-06-30"), U("批量隐形：-1.25/0.00：批号L1|L1|2027-06-30"),
                                   U("批量隐形：-1.50/0.00：批号L1|L1|2027-06-30"), U("批量隐形：-1.00/0.00：批号L2|L2|2027-12-31"),
                                   U("批量隐形：-1.25/0.00：批号L2|L2|2027-12-31"), U("批量隐形：-1.50/0.00：批号L2|L2|2027-12-31") }));
}

TEST_F(RecordEditor, MessageReaderSkipsOthersAndRaisesTheReadMark)
{
    Exec(U("delete from news"));
    const struct {
        int id;
        const char* jsr;
    } news[] = { { 1, "超级用户" }, { 2, "张三" }, { 3, "" }, { 4, "超级用户丰" }, { 5, "李四,超级用户" }, { 6, "张三" } };
    for (const auto& n : news)
        Exec(QStringLiteral("insert into news (id, rq, sj, fsr, jsr, zt, content) values (%1, '2024-03-01', '09:00:00', '张三', '%2', '主题%1', '内容%1')")
                 .arg(n.id)
                 .arg(U(n.jsr)));
    Exec(U("update systemset set f_value='6' where mkey='标识' and name='news'"));
    Exec(U("update userinfo set newsid=0 where name='超级用户'"));
    auto readMark = [this] { return One(U("select newsid from userinfo where name='超级用户'")).toInt(); };
    TFwbaseinfo w;
    ASSERT_TRUE(Show(w, U("消息录入"), U("查看"), 3));
    EXPECT_EQ(w.SpeedButton1->text(), U("上一条(&U)"));
    EXPECT_EQ(w.SpeedButton3->text(), U("回复(&H)"));
    // Opening message 3 raises the read mark to 3.
    EXPECT_EQ(readMark(), 3);
    w.SpeedButton2->click(); // 4 is another's: 5
    EXPECT_EQ(w.RecordId, 5);
    EXPECT_EQ(Edit(w, U("主题"))->text(), U("主题5"));
    EXPECT_EQ(readMark(), 5);
    w.SpeedButton2->click(); // nothing after 5 for him
    EXPECT_EQ(w.RecordId, 5);
    EXPECT_FALSE(w.SpeedButton2->isEnabled());
    w.SpeedButton1->click(); // 4 skipped: 3
    EXPECT_EQ(w.RecordId, 3);
    EXPECT_TRUE(w.SpeedButton2->isEnabled());
    // Stepping back to 3 leaves the read mark at 5: it only ever rises.
    EXPECT_EQ(readMark(), 5); // never lowered
    w.SpeedButton1->click(); // 2 skipped: 1
    EXPECT_EQ(w.RecordId, 1);
    EXPECT_FALSE(w.SpeedButton1->isEnabled());
    // A reply opens a new message to the sender.
    QList<WindowFields> opened;
    const WindowOpener kept = FindWindowOpener(U("TFwbaseinfo"));
    // Captures the window fields instead of opening a window, and puts the kept opener back right
    // after the click.
    RegisterWindowOpener(U("TFwbaseinfo"), [&](WindowFields& f) { opened << f; });
    w.SpeedButton3->click();
    RegisterWindowOpener(U("TFwbaseinfo"), kept);
    ASSERT_EQ(opened.size(), 1);
    // The reply is addressed to the sender 张三 as a new message.
    EXPECT_EQ(opened.at(0).value(U("CustomerContext")), U("张三"));
    EXPECT_EQ(opened.at(0).value(U("EntryAction")), U("添加"));
}

TEST_F(RecordEditor, OneRecordPrintWritesTheLayoutRowsAndOpensThePrintWindow)
{
    QList<WindowFields> printed;
    const WindowOpener kept = FindWindowOpener(U("TFprintset"));
    RegisterWindowOpener(U("TFprintset"), [&](WindowFields& f) { printed << f; });
    QSqlDatabase local = m_module->Dbsetdata;
    QSqlQuery q(local);
    ASSERT_TRUE(q.exec(U("delete from printset where pname='员工资料打印'")));
    // The rows of the 上部 section, each as "cfname|ptype|content|width".
    auto section = [&] {
        QStringList rows;
        for (const PrintsetRow& r : FormMetadata::Printset(local, U("员工资料打印"), U("上部")))
            rows << r.cfname + QLatin1Char('|') + r.ptype + QLatin1Char('|') + r.content + QLatin1Char('|') + QString::number(r.width);
        return rows;
    };
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("员工录入"), U("添加")));
        ASSERT_TRUE(w.SpeedButton3->isEnabled());
        Edit(w, U("全名"))->setText(U("钱七"));
        qobject_cast<QPlainTextEdit*>(Field(w, U("备注")))->setPlainText(U("第一行\n第二行"));
        w.SpeedButton3->click();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed.at(0).value(U("PrintName")), U("员工资料打印"));
        EXPECT_EQ(printed.at(0).value(U("PrintMemo")), U("第一行\n第二行"));
        const QStringList rows = section();
        // One row per layout row. Each holds the field's current text, and the memo keeps its line
        // break.
        EXPECT_EQ(rows.size(), w.Qgetset.size());
        EXPECT_TRUE(rows.contains(U("全名|名+值|钱七|60")));
        EXPECT_TRUE(rows.contains(U("备注|名+多行|第一行\n第二行|60")));
    }
    // A field gone from the form loses its row; other kinds of rows stay.
    ASSERT_TRUE(q.exec(U("insert into printset (pname, setname, ord, cfname, ptype, ifp, width) values "
                         "('员工资料打印', '上部', 90, '旧字段', '名+值', 'true', 60), ('员工资料打印', '上部', 91, '日期', '打印日期', 'true', 80)")));
    {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("员工录入"), U("添加")));
        w.SpeedButton3->click();
    }
    const QStringList rows = section();
    EXPECT_FALSE(rows.join(QLatin1Char(' ')).contains(U("旧字段")));
    // The stale field's row is gone, while the 打印日期 row stays with empty content and width 80.
    EXPECT_TRUE(rows.contains(U("日期|打印日期||80")));
    // The kept opener goes back before the check below, because that check depends on whether one
    // was registered at the start.
    RegisterWindowOpener(U("TFprintset"), kept);
    // Without a print window 打印 is not offered.
    if (!kept) {
        TFwbaseinfo w;
        ASSERT_TRUE(Show(w, U("员工录入"), U("添加")));
        EXPECT_FALSE(w.SpeedButton3->isEnabled());
    }
}

TEST_F(RecordEditor, PicturesOfThreeForms)
{
    const struct {
        const char *kind, *file;
    } forms[] = { { "零售客户录入", "wbaseinfo-retail.png" }, { "镜片录入", "wbaseinfo-lens.png" }, { "工资录入", "wbaseinfo-salary.png" } };
    for (const auto& f : forms) {
        TFwbaseinfo w;
        // Year and month matter only for 工资录入. They are set on every form before Show.
        w.PayYear = U("2024");
        w.PayMonth = U("3");
        ASSERT_TRUE(Show(w, U(f.kind), U("添加")));
        if (U(f.kind) == U("零售客户录入")) {
            Edit(w, U("全名"))->setText(U("赵六"));
            Combo(w, U("球镜(右)"))->setEditText(U("-2.00"));
            Combo(w, U("球镜(左)"))->setEditText(U("-1.75"));
        }
        QCoreApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_TRUE(Drawn(image));
        SaveShot(image, U(f.file));
    }
}

TEST_F(RecordEditor, SalaryOutsideTheUsersStoresIsRefused)
{
    Exec(U("delete from userinfo where name='钱七'"));
    // 钱七 may work only in 一分店 and 二分店.
    Exec(U("insert into userinfo (id, number, name, store, newsid) values (9100, '', '钱七', '一分店|二分店', 0)"));
    m_main->OperatorName = U("钱七");
    TFwbaseinfo w;
    w.PayYear = U("2024");
    w.PayMonth = U("5");
    ASSERT_TRUE(Show(w, U("工资录入"), U("添加")));
    w.SetFieldText(U("bm"), U("总店"));
    Edit(w, U("职员姓名"))->setText(U("王五"));
    w.SpeedButton1->click();
    EXPECT_FALSE(w.RecordSaved);
    // Saving a wage for 总店 is refused with the store-rights message. Changing bm to 二分店 lets the
    // same form save.
    EXPECT_EQ(Shown(), QStringList { U("对不起，您的分店权限范围不允许您保存此工资数据，请重新选择所属部门。") });
    w.SetFieldText(U("bm"), U("二分店"));
    w.SpeedButton1->click();
    EXPECT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
}

TEST_F(RecordEditor, TheCostPriceOfAnOpeningLoanComesFromThePurchasePrice)
{
    const qint64 goods = Write(U("商品录入"), U("name=^=镜布X|^|class=^=/其它|^|jhprice=^=12.5"));
    const qint64 supplier = Ensure(U("customer"), U("供货商录入"), U("借货商"), U("|^|class=^=/供货商"));
    TFwbaseinfo w;
    ASSERT_TRUE(Show(w, U("期初借出商品录入"), U("添加")));
    auto* cbdj = qobject_cast<QLineEdit*>(w.NamedControl(U("cbdj")));
    ASSERT_TRUE(cbdj);
    // As a pick leaves them: the key in the buffer, the name in the edit.
    w.SetFieldText(U("customerid"), QString::number(supplier));
    Edit(w, U("客户全名"))->setText(U("借货商"));
    w.SetFieldText(U("goodsid"), QString::number(goods));
    Edit(w, U("商品全名"))->setText(U("镜布X"));
    w.SetFieldText(U("qcjcnumber"), U("4"));
    cbdj->setFocus();
    // Entering the cost field fills it with the goods' purchase price 12.5.
    EXPECT_EQ(cbdj->text(), U("12.5"));
    // A typed price stays when the edit is entered again.
    cbdj->setText(U("10"));
    Edit(w, U("借出数量"))->setFocus();
    cbdj->setFocus();
    // A typed 10 stays when the field is entered again.
    EXPECT_EQ(cbdj->text(), U("10"));
    w.SpeedButton1->click();
    ASSERT_TRUE(w.RecordSaved) << Shown().join(QLatin1Char(' ')).toStdString();
    // The opening amount is 4 × 10 = 40, using the typed price, not the purchase price.
    EXPECT_EQ(One(QStringLiteral("select qcjcmoney||'|'||jcnumber from goodsinout where id=%1").arg(w.RecordId)).toString(), U("40.0|4.0"));
}

TEST_F(RecordEditor, PicksIntoASupplierFieldCollectAndAnErasedLinkLosesItsKey)
{
    QString picked = U("B");
    // The 型号选择 mode answers pvalue, and every other mode answers name, both with picked.
    TFwcheck::SetRecordPicker([&](const TFwcheck::PickRequest& req) {
        return req.mode == U("型号选择") ? Picked({ { "pvalue", picked } }) : Picked({ { "name", picked } });
    });
    TFwbaseinfo w;
    ASSERT_TRUE(Show(w, U("镜架录入"), U("添加")));
    auto pickInto = [&](const QString& caption) {
        QLineEdit* e = Edit(w, caption);
        e->setFocus();
        for (QToolButton* b : w.FieldArea()->findChildren<QToolButton*>())
            if (b->property("tag") == e->property("tag"))
                b->click();
    };
    w.SetFieldText(U("ghs"), U("A"));
    pickInto(U("供货商"));
    // A pick into 供货商 appends to what is there, so "A" becomes "A,B".
    EXPECT_EQ(Edit(w, U("供货商"))->text(), U("A,B"));
    w.SetFieldText(U("xh"), U("A1"));
    pickInto(U("型号"));
    // A pick into 型号 replaces the model, so A1 becomes B.
    EXPECT_EQ(w.Qbaseinfo.Text(U("xh")), U("B"));
    // The picked record's key stays only while its name is shown.
    TFwbaseinfo loan;
    ASSERT_TRUE(Show(loan, U("期初借进商品录入"), U("添加")));
    loan.SetFieldText(U("goodsid"), U("5"));
    QLineEdit* goods = Edit(loan, U("商品全名"));
    goods->setText(U("镜布"));
    goods->setFocus();
    Edit(loan, U("借进数量"))->setFocus();
    // The key stays while the goods name is shown. Clearing the name and leaving the field clears
    // goodsid.
    EXPECT_EQ(loan.Qbaseinfo.Text(U("goodsid")), U("5"));
    goods->setFocus();
    goods->clear();
    Edit(loan, U("借进数量"))->setFocus();
    EXPECT_EQ(loan.Qbaseinfo.Text(U("goodsid")), QString());
}
