#pragma once

#include "platform/com/com_unknown.h"

#include <QString>

#include <vector>

namespace zorvex::host {

// The control as the host sees it: found through its registration, loaded, and driven only by
// member names through its dispatch interface.
class TZorvexHostControl {
public:
    TZorvexHostControl() = default;
    ~TZorvexHostControl();
    TZorvexHostControl(const TZorvexHostControl&) = delete;
    TZorvexHostControl& operator=(const TZorvexHostControl&) = delete;

    // The library registered for the control's class; empty when none is.
    static QString registeredLibrary();
    // Loads a library and calls its DllRegisterServer.
    static bool registerLibrary(const QString& Library, QString& Error);

    // Loads the registered library and creates the control.
    bool create(QString& Error);
    bool created() const { return dispatch_ != nullptr; }

    // A method or property read (Args in their natural order; by-reference VARIANTs write back).
    // False with the error text when the call failed.
    bool call(const QString& Name, std::vector<com::VARIANT>& Args, com::VARIANT& Result, QString& Error);
    bool put(const QString& Name, std::vector<com::VARIANT>& Args, QString& Error);
    // The dispatch id of a name, for callers that keep it; DISPID_UNKNOWN when unknown.
    com::DISPID dispid(const QString& Name);
    // The error text says what failed in words, naming the member Name when it is given.
    bool invoke(com::DISPID Id, com::WORD Flags, std::vector<com::VARIANT>& Args, com::VARIANT* Result, QString& Error,
        const QString& Name = {});

    // Shortcuts for the texts and numbers the host reads and writes.
    QString text(const QString& Name);
    // A real property exactly as the control holds it; 0 when it cannot be read.
    double real(const QString& Name);
    bool putText(const QString& Name, const QString& Value, QString& Error);

    void release();

private:
    void* library_ = nullptr;
    com::IDispatch* dispatch_ = nullptr;
};

// A value as scripts print it: numbers with ".", Booleans True/False, texts as they are.
QString variantText(const com::VARIANT& Value);

} // namespace zorvex::host
