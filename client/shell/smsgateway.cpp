/*
 * Sends form posts to an SMS gateway over HTTP with libcurl and reads a JSON answer. The gateway
 * address and two timeouts come from an INI file in user scope, read again on every call.
 * SmsGatewayMissingText and SmsGatewayPost apply the same address test: an http or https URL with
 * a host. SmsGatewayPost joins the address and operation and posts the percent-encoded fields. It
 * accepts only a 200 answer whose JSON object holds an integral number under "result", which
 * SmsResultCode then reads.
 */
#include "smsgateway.h"

#include <QJsonDocument>
#include <QSettings>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

const QString kHostKey = QStringLiteral("SmsGatewayHost");
const QString kConnectKey = QStringLiteral("SmsConnectTimeout");
const QString kTotalKey = QStringLiteral("SmsTotalTimeout");

// A reply larger than this is no answer of the gateway.
constexpr qsizetype kMaxReply = 4 * 1024 * 1024;

size_t Collect(char* data, size_t size, size_t count, void* target)
{
    auto* body = static_cast<QByteArray*>(target);
    const size_t bytes = size * count;
    // Returning fewer bytes than were passed makes libcurl stop with a write error, so a reply
    // past 4 MiB fails the post instead of growing without end.
    if (body->size() + qsizetype(bytes) > kMaxReply)
        return 0; // ends the transfer with an error
    body->append(data, qsizetype(bytes));
    return bytes;
}

QByteArray FormBody(const SmsFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are both percent-encoded, so a = "x y" and b = "&" give
        // "a=x%20y&b=%26".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

int Seconds(const QSettings& settings, const QString& key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toString().trimmed().toInt(&ok);
    // Only a positive integer is taken; a missing, zero, negative or non-numeric entry keeps the
    // fallback passed in.
    return ok && value > 0 ? value : fallback;
}

} // namespace

SmsGatewaySettings ReadSmsGatewaySettings()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa"));
    SmsGatewaySettings s;
    s.host = settings.value(kHostKey).toString().trimmed();
    s.connectSeconds = Seconds(settings, kConnectKey, s.connectSeconds);
    s.totalSeconds = Seconds(settings, kTotalKey, s.totalSeconds);
    return s;
}

void WriteSmsGatewaySettings(const SmsGatewaySettings& s)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zeqa"));
    settings.setValue(kHostKey, s.host);
    settings.setValue(kConnectKey, s.connectSeconds);
    settings.setValue(kTotalKey, s.totalSeconds);
}

QString SmsGatewayMissingText()
{
    const SmsGatewaySettings settings = ReadSmsGatewaySettings();
    const QUrl base(settings.host);
    const QString scheme = base.scheme().toLower();
    if (!settings.host.isEmpty() && base.isValid() && !base.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return QString();
    return QStringLiteral("本机没有设置短信网关地址，不能收发短信。请在本机的设置文件 Zeqa.ini 中填写 SmsGatewayHost（短信网关地址，以 http:// 或 https:// 开头）后再试。");
}

bool SmsGatewayPost(const QString& operation, const SmsFields& fields, QJsonObject* reply)
{
    *reply = QJsonObject();
    const SmsGatewaySettings settings = ReadSmsGatewaySettings();
    const QUrl base(settings.host);
    const QString scheme = base.scheme().toLower();
    if (settings.host.isEmpty() || !base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QString url = settings.host;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    url += QLatin1Char('/') + operation;

    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it once before the first handle.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray body = FormBody(fields);
    QByteArray answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // NOSIGNAL keeps libcurl's timeouts from using signals when posts run off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Loopback addresses bypass any proxy set in the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // POSTFIELDS does not copy the data, so body must outlive curl_easy_perform, as it does here.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The header list and handle are freed before any result is checked, so every path after
    // perform releases them.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK || status != 200)
        return false;

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    // A result of 1.5 fails here because it differs from its toInt of 1; 0 passes.
    if (!result.isDouble() || result.toDouble() != double(result.toInt()))
        return false;
    *reply = document.object();
    return true;
}

// Gives 0 when "result" is missing, as toInt does for an undefined value.
int SmsResultCode(const QJsonObject& reply) { return reply.value(QStringLiteral("result")).toInt(); }
