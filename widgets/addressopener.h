#pragma once
#include <QUrl>
#include <functional>

// Opens a web or mail address with the desktop's default handler. A
// failure to open is not reported. Tests replace the opener; Set* answers
// the previous one.
using AddressOpener = std::function<void(const QUrl&)>;
AddressOpener SetAddressOpener(AddressOpener opener);
void OpenAddress(const QUrl& url);
