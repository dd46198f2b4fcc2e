// The SMS modes of the input dialog: each refusal in its own words with the
// window left open, the results of an accepted window, the character count,
// the name mark, a picked stored text replacing what was typed, the caption
// tip, the window sizes, and pictures of 发送短信 and 短信群发内容.
#include "dialogcases.h"
#include "loginfixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Converts UTF-8 literals so that mode names, captions and expected texts compare equal to the
// dialog's QStrings.
QString S(const char* text) { return QString::fromUtf8(text); }

// Builds Fields from name/text literal pairs, keeping their order.
Fields F(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    Fields fields;
    for (const auto& [name, text] : pairs)
        fields.append({ S(name), S(text) });
    return fields;
}

class DialogSms : public ClientFixture {
protected:
    // Matches the caption exactly, ampersand mnemonic included, and returns nullptr when the mode
    // builds no such button; the absence check for the name-mark button relies on that.
    QToolButton* Button(TFdialog& d, const QString& caption)
    {
        for (QToolButton* b : d.findChildren<QToolButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(DialogSms, RefusalsAndResults)
{
    // In the 发送短信 cases, a line break typed as \n comes back as \r\n, and several numbers stay one
    // comma-separated result.
    const QList<DialogCase> cases {
        { S("短信用户注册"), { QString(), S("shop"), S("pw") }, {}, { QString(), S("shop"), S("pw") }, false },
        { S("短信用户注册"), { S("8866"), S("shop"), S("pw") }, F({ { "edit2", "" } }), {}, false, S("请输入用户名称。"), S("edit2") },
        { S("短信用户注册"), { S("8866"), S("shop"), S("pw") }, F({ { "MaskEdit1", "" } }), {}, false, S("请输入用户密码。"), S("MaskEdit1") },
        { S("短信用户密码修改"), { S("shop") }, F({ { "MaskEdit1", "old" }, { "MaskEdit2", "new" } }), { S("shop"), S("old"), S("new") }, false },
        { S("短信用户密码修改"), { S("shop") }, {}, { S("shop"), QString(), QString() }, false },
        { S("短信用户密码修改"), { S("shop") }, F({ { "edit1", "" }, { "MaskEdit1", "old" } }), {}, false, S("请输入用户名称。"), S("edit1"),
          F({ { "MaskEdit1", "old" } }) },
        { S("发送短信"), { QString(), S("你好") }, {}, {}, false, S("请输入接收人的手机号码。"), S("edit1"), F({ { "memo2", "你好" } }) },
        { S("发送短信"), { QString(), QString() }, F({ { "edit1", "13800000001" } }), {}, false, S("请输入短信内容。"), S("memo2"),
          F({ { "edit1", "13800000001" } }) },
        { S("发送短信"), { QString(), QString() }, F({ { "edit1", "13800000001,13900000002" }, { "memo2", "第一行\n第二行" } }),
          { S("13800000001,13900000002"), S("第一行\r\n第二行") }, false },
        { S("短信群发内容"), { QString() }, {}, {}, false, S("请输入短信内容。"), S("memo2") },
        { S("短信群发内容"), { S("<xm>您好") }, {}, { S("<xm>您好") }, false },
        // Shown as <姓名>, typed as <姓名> or <xm>: kept as <xm>.
        { S("短信群发内容"), { QString() }, F({ { "memo2", "<姓名>，<xm>您好" } }), { S("<xm>，<xm>您好") }, false },
    };
    for (const DialogCase& c : cases)
        CheckDialogCase(*m_captured, c);
}

TEST_F(DialogSms, CountNameMarkPickAndCaption)
{
    TFmain main;
    // The dialog reads the main window through Fmain, for instance its title for the caption; it
    // is cleared before main leaves scope.
    Fmain = &main;
    int picks = 0;
    // Stands in for opening TFchoose: the callback checks the mode and caption it is given and
    // answers with a picked row whose content is the stored text.
    ScopedOpener chooser(QStringLiteral("TFchoose"), [&picks](WindowFields& fields) {
        ++picks;
        EXPECT_EQ(fields.value(QStringLiteral("ChooseMode")), QStringLiteral("短信选择"));
        EXPECT_EQ(fields.value(QStringLiteral("Caption")), QStringLiteral("短信内容选择"));
        fields.set(QStringLiteral("Picked"), QStringLiteral("true"));
        fields.set(QStringLiteral("ResultSet.content"), QStringLiteral("<xm>您好，您的眼镜已到店"));
    });
    RunDialogCase(*m_captured, S("短信群发内容"), { S("你好ab\r\n") }, {}, {}, [&](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("短信内容    ◆【提示：每条短信最多能发送62个字，如果超过将分成多条发送。】◆"));
        EXPECT_EQ(d.width() + 8, 527);
        // "你好ab\r\n" counts 4: the two Chinese characters and a, b; the line break is not counted.
        EXPECT_EQ(d.Text(QStringLiteral("dxzs")), S("当前短信的字数是：4"));
        QToolButton* mark = Button(d, S("插入姓名标记(&B)"));
        ASSERT_TRUE(mark);
        mark->click();
        // Each click appends one mark, and each <姓名> adds 4 to the count: 4 + 8 = 12.
        mark->click();
        // The mark is shown by its name.
        EXPECT_EQ(d.Text(QStringLiteral("memo2")), S("你好ab\r\n<姓名><姓名>"));
        EXPECT_EQ(d.Text(QStringLiteral("dxzs")), S("当前短信的字数是：12"));
        Button(d, S("选择短信(&X)"))->click();
        EXPECT_EQ(picks, 1);
        // The picked text replaces memo2 entirely, and its <xm> is shown as <姓名>. The count is 4
        // for the mark plus 10 for the rest, which gives 14.
        EXPECT_EQ(d.Text(QStringLiteral("memo2")), S("<姓名>您好，您的眼镜已到店"));
        EXPECT_EQ(d.Text(QStringLiteral("dxzs")), S("当前短信的字数是：14"));
    });
    RunDialogCase(*m_captured, S("发送短信"), { QString(), QString() }, {}, {}, [&](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("发送短信       【提示：每条短信最多能发送62个字，如果超过将分成多条发送。】"));
        EXPECT_EQ(d.width() + 8, 627);
        EXPECT_TRUE(Button(d, S("选择短信(&X)")));
        // 发送短信 offers picking a stored text but has no name-mark button.
        EXPECT_FALSE(Button(d, S("插入姓名标记(&B)")));
    });
    // Appending a word to the main window's title changes the caption 发送短信 shows, so the title is
    // read each time the dialog is built.
    main.setWindowTitle(main.windowTitle() + S(" Sorvane"));
    RunDialogCase(*m_captured, S("发送短信"), { QString(), QString() }, {}, {}, [&](TFdialog& d) {
        EXPECT_EQ(d.windowTitle(), S("【提示：每条短信（包含中英文、数字、标点及空格）最多发送60个字符，超出将发送失败。】"));
    });
    Fmain = nullptr;
}

TEST_F(DialogSms, Pictures)
{
    const QList<std::pair<const char*, QStringList>> modes {
        { "发送短信", { S("13800000001,13900000002"), S("您好，您在本店定配的眼镜已加工完成，请凭取镜单到店取镜并免费调校。") } },
        { "短信群发内容", { S("<xm>您好，今天是您的生日，本店全体员工祝您生日快乐，身体健康，心想事成！") } },
    };
    for (const auto& [mode, inputs] : modes) {
        TFdialog dialog;
        dialog.DialogMode = S(mode);
        dialog.Inputs = inputs;
        dialog.show();
        QCoreApplication::processEvents();
        // OK must lie wholly below the group box, not overlap it.
        EXPECT_GT(dialog.OkButton->y(), dialog.GroupBox1->geometry().bottom()) << mode;
        // Every visible direct child must fit inside the dialog's own rectangle.
        for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                EXPECT_TRUE(dialog.rect().contains(w->geometry())) << mode;
            }
        auto* count = dialog.Find<QLabel>(QStringLiteral("dxzs"));
        ASSERT_TRUE(count);
        // GroupBox1->rect() is in the box's own coordinates, so this holds only while dxzs is laid
        // out inside the group box.
        EXPECT_TRUE(dialog.GroupBox1->rect().contains(count->geometry())) << mode;
        const QImage image = dialog.grab().toImage();
        EXPECT_TRUE(Drawn(image)) << mode;
        SaveShot(image, QStringLiteral("dialog-%1.png").arg(S(mode)), m_dir.path());
        // The window is closed before the loop's next pass destroys it.
        dialog.reject();
    }
}
