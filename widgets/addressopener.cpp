/*
 * Holds one replaceable opener in a function-local static, defaulting to
 * QDesktopServices::openUrl. OpenAddress skips it when it is empty.
 */
#include "addressopener.h"

#include <QDesktopServices>

namespace {

AddressOpener& Opener()
{
    static AddressOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

AddressOpener SetAddressOpener(AddressOpener opener)
{
    AddressOpener previous = Opener();
    Opener() = std::move(opener);
    return previous;
}

void OpenAddress(const QUrl& url)
{
    if (Opener())
        Opener()(url);
}
