// A customer renamed from any customer editor: the fitting records carry the
// new number and name, as they do after a rename in the retail editor.
#include "shopwirefixture.h"

namespace {

class RenameOverWire : public ShopOverWire {
protected:
    QString Modify(const char* kind, int customer, const QString& text)
    {
        return Call(QStringLiteral("writeBaseinfo"),
                    { QString::fromUtf8(kind), QStringLiteral("修改"), QString::number(customer), text, QStringLiteral("false") });
    }
};

} // namespace

TEST_F(RenameOverWire, FittingRecordsFollowARenameFromEveryCustomerEditor)
{
    Exec(Db, QStringLiteral("update customer set class='/零售客户/供货商员工' where id=5"));
    Exec(Db, QStringLiteral("insert into customerbl (id, customerid, number, name, jcrq) values (1, 5, 'R', '零售客户丙', '2024-03-02'), "
                            "(2, 1, 'W', '批发客户甲', '2024-03-03'), (3, 3, 'SUP', '供货商甲', '2024-03-04')"));
    const QStringList books = Books();
    const struct {
        const char* kind;
        int customer;
        const char* text;
        const char* record; // "number/name" of the customer's fitting record after the save
    } cases[] = {
        { "供货商录入", 5, "number=^=R5|^|name=^=丙改名|^|class=^=/零售客户/供货商员工", "R5/丙改名" },
        { "批发客户录入", 1, "number=^=W1|^|name=^=甲改名|^|class=^=/批发客户", "W1/甲改名" },
        { "零售客户录入", 5, "number=^=R6|^|name=^=丙又改名|^|class=^=/零售客户/供货商员工", "R6/丙又改名" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Modify(c.kind, c.customer, QString::fromUtf8(c.text)), QString::number(c.customer));
        EXPECT_EQ(Row(QStringLiteral("select number, name from customerbl where customerid=?"), { c.customer }), QString::fromUtf8(c.record));
    }
    EXPECT_EQ(Row(QStringLiteral("select number, name from customerbl where customerid=3")), QStringLiteral("SUP/供货商甲"));
    EXPECT_EQ(Books(), books);
    EXPECT_EQ(Faults(), QStringList());
}
