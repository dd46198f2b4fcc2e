// The stored form of the category trees, their paths, the fixed nodes and
// the moves of the tree window.
#include "pickers/treetext.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace {

// Converts a UTF-8 literal so that Chinese node names compare equal to the QStrings the tree
// functions return.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a TreeNode as { text, children }. With the default empty list the node is a leaf, so
// N("A") and N("A", {}) are the same node.
TreeNode N(const char* text, QList<TreeNode> children = {})
{
    return { S(text), children };
}

TEST(TreeText, WritesOneLinePerNodeWithTabsAndCrLf)
{
    // Two roots, the first with two leaves. The expected text has one line per node, its depth in
    // leading tabs and CRLF after every line including the last: "镜片\r\n\tA\r\n\tB\r\n镜架\r\n".
    const QList<TreeNode> roots = { N("镜片", { N("A"), N("B") }), N("镜架") };
    EXPECT_EQ(TreeTextOf(roots), S("镜片\r\n\tA\r\n\tB\r\n镜架\r\n"));
    // An empty list must give an empty QString, not a lone line end.
    EXPECT_EQ(TreeTextOf(QList<TreeNode> {}), QString());

    QList<TreeNode> read;
    // Round trip: parsing what TreeTextOf wrote must rebuild a tree that writes the same text. The
    // error argument is left out here, so it is optional.
    ASSERT_TRUE(ParseTreeText(TreeTextOf(roots), &read));
    EXPECT_EQ(TreeTextOf(read), TreeTextOf(roots));
    // Two roots, so A and B stayed under 镜片 and did not become roots of their own.
    EXPECT_EQ(read.size(), 2);
}

// One parse case. what labels a failure in the output, ok is the expected return of ParseTreeText,
// and roots is the expected tree, which is empty for every failing case.
struct ParseCase {
    const char* what;
    const char* text;
    bool ok;
    QList<TreeNode> roots;
};

TEST(TreeText, ReadsDepthFromTabsAndBlanks)
{
    // Depth is counted from leading tabs or blanks, one per level. In "a\n b\n  c\n d\n", b (one
    // blank) goes under a, c (two) under b, and d (one) returns under a. A line may climb any
    // number of levels at once but may go at most one level deeper than the line before it: 0 to 2
    // and 1 to 4 both fail. The first line is a root even with two tabs, and the case expects b,
    // with one tab, to become its child.
    const ParseCase cases[] = {
        { "any line end", "a\n\tb\rc\r\n", true, { N("a", { N("b") }), N("c") } },
        { "blanks count as levels", "a\n b\n  c\n d\n", true, { N("a", { N("b", { N("c") }), N("d") }) } },
        { "two levels up at once", "a\n\tb\n\t\tc\nd\n", true, { N("a", { N("b", { N("c") }) }), N("d") } },
        { "the first line is a root whatever its depth", "\t\ta\n\tb\n", true, { N("a", { N("b") }) } },
        { "a grandchild without a child before it", "a\n  c\n", false, {} },
        { "three levels deeper", "a\n\tb\n\t\t\t\tc\n", false, {} },
        { "empty lines are skipped", "a\r\n\r\n\tb\r\n", true, { N("a", { N("b") }) } },
        { "empty text", "", true, {} },
    };
    for (const ParseCase& c : cases) {
        // The list starts with a node "old", so each case also checks that the parse replaces the
        // list. Since the failing cases expect {}, a failed parse must leave the list empty too.
        QList<TreeNode> roots = { N("old") };
        QString error;
        EXPECT_EQ(ParseTreeText(S(c.text), &roots, &error), c.ok) << c.what;
        EXPECT_EQ(TreeTextOf(roots), TreeTextOf(c.roots)) << c.what;
        EXPECT_EQ(roots.size(), c.roots.size()) << c.what;
        // The error text must be set exactly when the parse fails, and left empty when it
        // succeeds.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.what;
    }
}

TEST(TreeText, TreeViewRoundTripAndPaths)
{
    QTreeWidget tree;
    const QString text = S("镜片\r\n\tA\r\n\t\tB\r\n镜架\r\n");
    // Loads the text into a real QTreeWidget. Reading it back must give the identical text, CRLF
    // included.
    ASSERT_TRUE(LoadTreeText(&tree, text));
    EXPECT_EQ(TreeTextOf(&tree), text);
    // Items in depth-first order: 镜片, A, B, 镜架. So items[2] is B, two levels down.
    const QList<QTreeWidgetItem*> items = TreeItemsInOrder(&tree);
    ASSERT_EQ(items.size(), 4);
    // ClassPath joins the texts from the root down to the item, each preceded by "/".
    EXPECT_EQ(ClassPath(items[0]), S("/镜片"));
    EXPECT_EQ(ClassPath(items[2]), S("/镜片/A/B"));
    EXPECT_EQ(ClassPath(items[3]), S("/镜架"));

    QString error;
    // A load that jumps from depth 0 to depth 2 must fail. It must also leave the widget empty,
    // even though the earlier load filled it.
    EXPECT_FALSE(LoadTreeText(&tree, S("a\n\t\tb\n"), &error));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_FALSE(error.isEmpty());
}

TEST(TreeText, FixedNodes)
{
    // Maps a category kind to its stored name. Some map to another name, some to themselves, and
    // 分店仓库类别 is expected to map to an empty string.
    EXPECT_EQ(TreeBlobName(S("供货商类别")), S("客商类别"));
    EXPECT_EQ(TreeBlobName(S("员工类别")), S("职员类别"));
    EXPECT_EQ(TreeBlobName(S("短信类别")), S("短信类别"));
    EXPECT_EQ(TreeBlobName(S("分店仓库类别")), QString());

    // Each of these root names must be refused for deletion. An ordinary category such as 镜片 is
    // not.
    for (const char* root : { "零售客户", "批发客户", "供货商", "资产类", "费用成本类", "银行存款合计", "其它收入", "待摊费用合计" })
        EXPECT_TRUE(IsUndeletableRoot(S(root))) << root;
    EXPECT_FALSE(IsUndeletableRoot(S("镜片")));

    struct Edit {
        const char* text;
        const char* kind;
        bool fixed;
    };
    // Whether a node is fixed depends on the text and the kind together. 零售客户 is fixed under
    // 零售客户类别 but not under 商品类别, and 资产类 is fixed under both 科目类别 and 商品类别.
    const Edit edits[] = {
        { "资产类", "科目类别", true },      { "资产类", "商品类别", true },      { "费用合计", "短信类别", true },
        { "零售客户", "零售客户类别", true }, { "供货商", "批发客户类别", true }, { "零售客户", "商品类别", false },
        { "镜片", "商品类别", false },        { "其它收入合计", "科目类别", false },
    };
    for (const Edit& e : edits)
        EXPECT_EQ(IsUneditableNode(S(e.text), S(e.kind)), e.fixed) << e.text << " in " << e.kind;
}

// Moves by the text of the node; the tree afterwards as tree text.
class Moves : public ::testing::Test {
protected:
    // Loads P(a, b), Q(c, d) and R. The move test calls this again before each case, relying on
    // LoadTreeText to replace what the widget already holds.
    void SetUp() override { ASSERT_TRUE(LoadTreeText(&m_tree, S("P\n\ta\n\tb\nQ\n\tc\n\td\nR\n"))); }
    // Returns the first item, in depth-first order, whose column-0 text matches, or nullptr when
    // none does. Every text in the fixture tree is unique.
    QTreeWidgetItem* Node(const char* text)
    {
        for (QTreeWidgetItem* item : TreeItemsInOrder(&m_tree))
            if (item->text(0) == S(text))
                return item;
        return nullptr;
    }
    // Drops the \r characters so that the expected trees can be written with \n alone.
    QString Text() const { return TreeTextOf(&m_tree).remove(QLatin1Char('\r')); }
    QTreeWidget m_tree;
};

// One move case. move is one of the MoveNode* functions, moved is its expected return, and after
// is the expected tree text once the \r characters are dropped.
struct MoveCase {
    const char* what;
    bool (*move)(QTreeWidget*, QTreeWidgetItem*);
    const char* node;
    bool moved;
    const char* after;
};

TEST_F(Moves, EachMoveAndItsLimits)
{
    // Moves cross parent borders. Up on c, the first child of Q, makes it the last child of P.
    // Down on d, the last child of Q, makes it a child of R. Right on a makes it the first child
    // of its next sibling b. Right on P carries its whole subtree to become the first child of Q.
    // Each limit case must return false and leave the text as it was.
    const MoveCase cases[] = {
        { "up: a second child changes places", MoveNodeUp, "b", true, "P\n\tb\n\ta\nQ\n\tc\n\td\nR\n" },
        { "up: a first child becomes the last child of the parent's previous sibling", MoveNodeUp, "c", true,
          "P\n\ta\n\tb\n\tc\nQ\n\td\nR\n" },
        { "up: the first child of the first root stays", MoveNodeUp, "a", false, "P\n\ta\n\tb\nQ\n\tc\n\td\nR\n" },
        { "up: the first root stays", MoveNodeUp, "P", false, "P\n\ta\n\tb\nQ\n\tc\n\td\nR\n" },
        { "down: a first child changes places", MoveNodeDown, "c", true, "P\n\ta\n\tb\nQ\n\td\n\tc\nR\n" },
        { "down: a last child becomes the first child of the parent's next sibling", MoveNodeDown, "b", true,
          "P\n\ta\nQ\n\tb\n\tc\n\td\nR\n" },
        { "down: the last child of Q goes into the next root", MoveNodeDown, "d", true,
          "P\n\ta\n\tb\nQ\n\tc\nR\n\td\n" },
        { "down: the last root stays", MoveNodeDown, "R", false, "P\n\ta\n\tb\nQ\n\tc\n\td\nR\n" },
        { "down: a root with its subtree", MoveNodeDown, "P", true, "Q\n\tc\n\td\nP\n\ta\n\tb\nR\n" },
        { "left: a child goes before its parent", MoveNodeLeft, "d", true, "P\n\ta\n\tb\nd\nQ\n\tc\nR\n" },
        { "left: a root stays", MoveNodeLeft, "Q", false, "P\n\ta\n\tb\nQ\n\tc\n\td\nR\n" },
        { "right: the first child of its next sibling", MoveNodeRight, "a", true, "P\n\tb\n\t\ta\nQ\n\tc\n\td\nR\n" },
        { "right: a root with its subtree under the next root", MoveNodeRight, "P", true,
          "Q\n\tP\n\t\ta\n\t\tb\n\tc\n\td\nR\n" },
        { "right: the last sibling stays", MoveNodeRight, "b", false, "P\n\ta\n\tb\nQ\n\tc\n\td\nR\n" },
    };
    for (const MoveCase& c : cases) {
        // Reloads the fixture tree so that every case starts from the same P/Q/R layout.
        SetUp();
        QTreeWidgetItem* node = Node(c.node);
        ASSERT_NE(node, nullptr) << c.what;
        m_tree.setCurrentItem(node);
        EXPECT_EQ(c.move(&m_tree, node), c.moved) << c.what;
        EXPECT_EQ(Text(), S(c.after)) << c.what;
        // The current item must still be the very same pointer, so a move relocates the
        // QTreeWidgetItem rather than rebuilding it.
        EXPECT_EQ(m_tree.currentItem(), node) << c.what;
    }
}

} // namespace
