#pragma once
// The client's one link to the shop's SMS gateway: a small HTTP API of our
// own at the address SmsGatewayHost (see the README), reached with one
// blocking request per call. The call waits without running the event loop,
// like a server call, so no timer fires in the middle of a send.
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The gateway's address and timeouts, per installation in the settings of
// the organisation "Zeqa": SmsGatewayHost (an http or https URL; empty: no
// gateway), SmsConnectTimeout and SmsTotalTimeout (seconds).
struct SmsGatewaySettings {
    QString host;
    int connectSeconds = 5;
    int totalSeconds = 30;
};
SmsGatewaySettings ReadSmsGatewaySettings();
void WriteSmsGatewaySettings(const SmsGatewaySettings& settings);

// What an SMS command says when there is no gateway to reach (no address
// set, or one that is no http or https address): what is missing and where
// it is set. Empty when an address is set.
QString SmsGatewayMissingText();

using SmsFields = QList<QPair<QString, QString>>;

// POSTs the fields (form-encoded, UTF-8) to host + "/" + operation and reads
// the reply, a JSON object with an integer "result". False, with *reply left
// empty, when there is no address, the connection is refused or dropped, a
// timeout passes, the status is not 200 or the body is not of that form. An
// https address is used with its certificate verified.
bool SmsGatewayPost(const QString& operation, const SmsFields& fields, QJsonObject* reply);

// The "result" of a reply SmsGatewayPost accepted.
int SmsResultCode(const QJsonObject& reply);
