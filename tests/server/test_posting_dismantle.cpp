// Dismantling and production: materials consumed at cost, products valued
// at the receiving store's cost, the difference booked.
#include "stockmovefixture.h"

namespace {

const QString Dismantle = QStringLiteral("拆装/生产单");
const QString Material = QStringLiteral("原材料");
const QString Product = QStringLiteral("成品");

class DismantlePosting : public StockMoveFixture {
protected:
    // Defaults to taking from store A and delivering into store B. A store of 0 is passed on, to
    // get the missing-store refusals.
    qint64 Make(const QList<Fields>& lines, qint64 from = -1, qint64 into = -1)
    {
        return AddDoc(Dismantle, { { "chstoreid", from < 0 ? m_a : from }, { "jhstoreid", into < 0 ? m_b : into } }, lines);
    }
};

} // namespace

TEST_F(DismantlePosting, ProductsAtTheirStoreCostAgainstMaterialsAtTheirs)
{
    // First case traced: 5 of a material row 10/200 cost 5 × 20 = 100, leaving 5/100. One product
    // goes into a row of 5/150 at its unit cost of 30, giving 6/180. The 100 − 30 = 70 difference
    // is credited to both 库存商品 and 商品拆装/生产差价.
    struct Case {
        const char* what;
        double matQty, matMoney, matNumber; // material row in store A and the quantity used (0: no material line)
        double prodQty, prodMoney, prodNumber; // product row in store B and the quantity made (0: no product line)
        bool prodJhprice;
        QString materialRow, productRow;
        QStringList journal;
    } cases[] = {
        { "materials costing 100 into a product row of 5 worth 150", 10, 200, 5, 5, 150, 1, false, "5/100", "6/180",
            { "库存商品 - 70", "商品拆装/生产差价 - 70" } },
        { "product into an empty row at the purchase price", 2, 20, 1, 0, 0, 2, true, "1/10", "2/8",
            { "库存商品 - 2", "商品拆装/生产差价 - 2" } },
        { "product into an empty row without a purchase price", 2, 20, 0, 0, 0, 2, false, "2/20", "2/0", {} },
        { "materials only book their cost", 2, 20, 1, 3, 30, 0, false, "1/10", "3/30", { "库存商品 - 10", "商品拆装/生产差价 - 10" } },
        { "product worth more than its materials", 2, 20, 1, 1, 30, 1, false, "1/10", "2/60", { "库存商品 20 -", "商品拆装/生产差价 20 -" } },
    };
    for (const Case& c : cases) {
        const qint64 material = AddGoods(QStringLiteral("料:") + QString::fromUtf8(c.what));
        const qint64 product = AddGoods(QStringLiteral("品:") + QString::fromUtf8(c.what), QStringLiteral("/其它"),
            c.prodJhprice ? QVariant(4) : QVariant());
        const qint64 materialRow = AddStock(m_a, material, c.matQty, c.matMoney);
        const qint64 productRow = AddStock(m_b, product, c.prodQty, c.prodMoney);
        QList<Fields> lines;
        // A quantity of 0 leaves the line out, so a case can have materials only or products only.
        if (c.matNumber)
            lines << Line(material, c.matNumber, 0, Material);
        if (c.prodNumber)
            lines << Line(product, c.prodNumber, 0, Product);
        const qint64 doc = Make(lines);
        AuditAndReverse(Dismantle, doc, c.what, [&] {
            EXPECT_EQ(Row(materialRow), c.materialRow) << c.what;
            EXPECT_EQ(Row(productRow), c.productRow) << c.what;
            EXPECT_EQ(Journal(doc), c.journal) << c.what;
        });
    }
}

TEST_F(DismantlePosting, LineMarkedNeitherIsConsumedAndProduced)
{
    const qint64 from = AddStock(m_a, m_g1, 4, 40);
    const qint64 into = AddStock(m_b, m_g1, 2, 30);
    // A line marked neither material nor product, whether blank or 配件, leaves store A at A's unit
    // cost of 10 and enters B at B's unit cost of 15. The 5 between them is debited.
    for (const QString& sptype : { QStringLiteral(""), QStringLiteral("配件") }) {
        const qint64 doc = Make({ Line(m_g1, 1, 0, sptype) });
        AuditAndReverse(Dismantle, doc, "neither", [&] {
            EXPECT_EQ(Row(from), QStringLiteral("3/30"));
            EXPECT_EQ(Row(into), QStringLiteral("3/45"));
            EXPECT_EQ(Moved(FirstLine(doc)), QStringLiteral("1/10 1/15"));
            EXPECT_EQ(Journal(doc), QStringList({ QStringLiteral("库存商品 5 -"), QStringLiteral("商品拆装/生产差价 5 -") }));
        });
    }
}

TEST_F(DismantlePosting, Refusals)
{
    // Forbidding a negative unit cost is what makes the product row below, 2 worth −10 (unit cost
    // −5), a refusal.
    ForbidNegativeCost();
    AddStock(m_a, m_g1, 5, 50);
    AddStock(m_b, m_g2, 2, -10); // negative unit cost
    const qint64 missing = AddGoods(QStringLiteral("新品"));
    struct Case {
        const char* what;
        qint64 doc;
        QString reply;
    } cases[] = {
        { "no store at all", Make({ Line(m_g1, 1, 0, Material) }, 0, 0), QStringLiteral("请录入发货仓库。") },
        { "no receiving store", Make({ Line(m_g1, 1, 0, Material) }, m_a, 0), QStringLiteral("请录入收货仓库。") },
        { "no lines", Make({}), QStringLiteral("请录入拆装/生产的商品。") },
        { "material the store does not keep", Make({ Line(missing, 1, 0, Material) }), MissingStockReply },
        { "more material than in stock", Make({ Line(m_g1, 6, 0, Material) }), QStringLiteral("此操作后【镜架A】将会出现负库存，请先审核别的单据。") },
        { "product row with a negative cost", Make({ Line(m_g1, 1, 0, Material), Line(m_g2, 1, 0, Product) }),
            QStringLiteral("【镜片B】的成本单价为负数，请先用商品调价单调整此商品的成本单价后再进行此项操作。") },
        { "a missing product row undoes the materials", Make({ Line(m_g1, 5, 0, Material), Line(missing, 1, 0, Product) }),
            MissingStockReply },
    };
    for (const Case& c : cases)
        ExpectRefused(Dismantle, c.doc, AuditAction, c.reply, c.what);
}

TEST_F(DismantlePosting, ReversalRefusedWhenTheProductsLeft)
{
    AddStock(m_a, m_g1, 5, 50);
    const qint64 products = AddStock(m_b, m_g2, 1, 30);
    // Uses all 5 materials at 10, which is 50. Two products go into a row of 1 worth 30 at 30
    // each, giving 3/90. The loss report then leaves 1, too few for the reversal to take 2 back.
    const qint64 doc = Make({ Line(m_g1, 5, 0, Material), Line(m_g2, 2, 0, Product) });
    ASSERT_EQ(Post(Dismantle, doc), QStringLiteral("true"));
    EXPECT_EQ(Row(products), QStringLiteral("3/90"));
    ASSERT_EQ(Post(QStringLiteral("报损单"), AddDoc(QStringLiteral("报损单"), { { "chstoreid", m_b } }, { Line(m_g2, 2) })),
        QStringLiteral("true"));
    ExpectRefused(Dismantle, doc, ReverseAction, QStringLiteral("此操作后【镜片B】将会出现负库存，请先审核别的单据。"), "products gone");
    ExpectStockBooksAgree("after the refused reversal");
}
