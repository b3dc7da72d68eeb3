/*
 * Registers the Zorvex control as an in-process COM server by writing its entries under the
 * classes root, removes them again, and looks up the recorded library path. The three key helpers
 * build each GUID-based key in one place, so registration, removal and lookup address the same
 * entries. No state is kept between calls. Registration and removal turn a standard exception into
 * a result code, while the lookup lets it reach the caller.
 */
#include "com_control/zorvex_registration.h"

#include "com_control/zorvex_interface.h"
#include "platform/com/com_guid.h"
#include "platform/registry/registry_store.h"

namespace zorvex {

namespace {

QString clsidKey()
{
    return QStringLiteral("CLSID\\") + com::guidToString(CLSID_IZorvex_IF);
}

QString typeLibKey()
{
    return QStringLiteral("TypeLib\\") + com::guidToString(LIBID_Zorvex);
}

QString interfaceKey()
{
    return QStringLiteral("Interface\\") + com::guidToString(IID_IIZorvex_IF);
}

} // namespace

com::HRESULT RegisterZorvexServer(const QString& LibraryPath)
{
    // Refused before the store is opened, so an empty path leaves an earlier registration as it
    // was.
    if (LibraryPath.isEmpty())
        return com::SELFREG_E_CLASS;
    try {
        RegistryStore classes(RegRoot::ClassesRoot);
        const QString progId = QString::fromLatin1(ZorvexProgID);
        const QString clsid = clsidKey();
        classes.writeString(clsid, QString(), QStringLiteral("IZorvex_IF Control"));
        classes.writeString(clsid + QStringLiteral("\\InprocServer32"), QString(), LibraryPath);
        classes.writeString(clsid + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
            QStringLiteral("Apartment"));
        classes.writeString(clsid + QStringLiteral("\\ProgID"), QString(), progId);
        classes.createKey(clsid + QStringLiteral("\\Control"));
        classes.writeString(clsid + QStringLiteral("\\MiscStatus"), QString(), QStringLiteral("0"));
        classes.writeString(clsid + QStringLiteral("\\ToolboxBitmap32"), QString(), LibraryPath + QStringLiteral(", 0"));
        classes.writeString(clsid + QStringLiteral("\\TypeLib"), QString(), com::guidToString(LIBID_Zorvex));
        classes.writeString(clsid + QStringLiteral("\\Version"), QString(), QStringLiteral("1.0"));
        classes.writeString(progId, QString(), QStringLiteral("IZorvex_IF Control"));
        // The counterpart of the class's ProgID entry: the name leads to the class and the class
        // to the name, so both must change together.
        classes.writeString(progId + QStringLiteral("\\CLSID"), QString(), com::guidToString(CLSID_IZorvex_IF));
        classes.writeString(interfaceKey(), QString(), QStringLiteral("IIZorvex_IF"));
        classes.writeString(interfaceKey() + QStringLiteral("\\TypeLib"), QString(), com::guidToString(LIBID_Zorvex));
        classes.writeString(interfaceKey() + QStringLiteral("\\TypeLib"), QStringLiteral("Version"),
            QStringLiteral("1.0"));
        // This version key has to match the Version value written under the interface's TypeLib
        // entry.
        const QString lib = typeLibKey() + QStringLiteral("\\1.0");
        classes.writeString(lib, QString(), QStringLiteral("Zorvex"));
        classes.writeString(lib + QStringLiteral("\\FLAGS"), QString(), QStringLiteral("2"));
        classes.writeString(lib + QStringLiteral("\\409\\linux64"), QString(), LibraryPath);
        // The folder part with its separator: /opt/z/lib.so has its last slash at 6, so left(7)
        // gives /opt/z/. A bare file name gives -1 + 1 = 0 and so an empty string.
        classes.writeString(lib + QStringLiteral("\\HELPDIR"), QString(), LibraryPath.left(
            std::max(LibraryPath.lastIndexOf(u'/'), LibraryPath.lastIndexOf(u'\\')) + 1));
        return com::S_OK;
    } catch (const std::exception&) {
        return com::SELFREG_E_CLASS;
    }
}

com::HRESULT UnregisterZorvexServer()
{
    try {
        RegistryStore classes(RegRoot::ClassesRoot);
        classes.deleteKey(clsidKey());
        classes.deleteKey(QString::fromLatin1(ZorvexProgID));
        classes.deleteKey(interfaceKey());
        // Deletes at the library's GUID, one level above the 1.0 key that registration fills.
        classes.deleteKey(typeLibKey());
        return com::S_OK;
    } catch (const std::exception&) {
        return com::SELFREG_E_CLASS;
    }
}

QString RegisteredZorvexServer()
{
    const RegistryStore classes(RegRoot::ClassesRoot);
    return classes.readString(clsidKey() + QStringLiteral("\\InprocServer32"), QString()).value_or(QString());
}

} // namespace zorvex
