// The SMS to the customer after a retail document's audit.
#include "Uwcheck.h"

#include "formbinding.h"

#include "shell/Udata.h"
#include "shell/Uerror.h"
#include "shell/Usms.h"
#include "textfuncs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

void TFwcheck::SendAuditSms()
{
    const SmsAccount account = ::data->ReadSmsAccount();
    if (!account.usable()) {
        ShowMessage(QStringLiteral("请先注册短信用户。"));
        close();
        return;
    }

    // The customer's name and phone from the header fields: the control
    // made after each caption label; a later field replaces an earlier one.
    QString name, phone;
    for (int i = 0; i + 1 < m_runtime.size(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(m_runtime.at(i));
        if (!label)
            continue;
        const QString caption = label->text();
        if (caption == QStringLiteral("客户全名") || caption == QStringLiteral("往来客商") || caption == QStringLiteral("客商全名"))
            name = FormBinding::ControlText(m_runtime.at(i + 1));
        else if (caption == QStringLiteral("手机"))
            phone = FormBinding::ControlText(m_runtime.at(i + 1));
    }
    phone = phone.trimmed();
    if (phone.isEmpty())
        return; // nobody to send to, nothing to report

    const QStringList parts = SmsParts(ReplaceAll(SmsAfterAuditText, QStringLiteral("<xm>"), name));
    ClientDataSet4->Close();
    ClientDataSet4->Open(QStringLiteral("select customerid from maincheck where id=") + QString::number(DocId));
    const qint64 customerId = ClientDataSet4->IsEmpty() ? 0 : ClientDataSet4->Text(0, QStringLiteral("customerid")).toLongLong();
    ClientDataSet4->Close();

    const QString signature = CurrentSmsSignature();
    bool allSent = true;
    for (const QString& part : parts) {
        if (SendSms(phone, part, account.orgId, account.user, account.password).contains(kSmsSent))
            LogSms({ phone, QStringLiteral("自动发送"), part + signature, QString::number(customerId) });
        else
            allSent = false;
    }
    // Any part not sent: the clerk sends the message by hand.
    if (!allSent)
        ShowMessage(QStringLiteral("短信发送失败，请手动发送。"));
}
