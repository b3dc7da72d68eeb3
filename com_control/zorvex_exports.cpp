// The library's exports: an in-process server as automation hosts load it.
#include "com_control/zorvex_com_object.h"
#include "com_control/zorvex_registration.h"

#include <dlfcn.h>

using namespace zorvex;

namespace {

// Finds the path of the library holding this code by asking the loader which module contains this
// function's own address. The result is empty when the loader cannot tell.
QString libraryPath()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&libraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) com::HRESULT DllGetClassObject(
    const com::CLSID* Clsid, const com::IID* Iid, void** Object)
{
    if (!Clsid || !Iid)
        return com::E_POINTER;
    return ZorvexGetClassObject(*Clsid, *Iid, Object);
}

__attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow()
{
    // S_OK tells the host it may unload the library, so it is returned only while the module lock
    // count is zero.
    return com::ModuleLock::count() == 0 ? com::S_OK : com::S_FALSE;
}

__attribute__((visibility("default"))) com::HRESULT DllRegisterServer()
{
    return RegisterZorvexServer(libraryPath());
}

__attribute__((visibility("default"))) com::HRESULT DllUnregisterServer()
{
    return UnregisterZorvexServer();
}

__attribute__((visibility("default"))) com::HRESULT DllInstall(int Install, const com::OLECHAR* /*CommandLine*/)
{
    // Any non-zero Install registers and zero unregisters; the command line is ignored.
    return Install ? DllRegisterServer() : DllUnregisterServer();
}
}
