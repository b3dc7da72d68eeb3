#pragma once

#include "platform/core/exception.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace zorvex {

class IniFile;
class RegistryStore;

class ePosSaverException : public Exception {
public:
    using Exception::Exception;
};

// Registry roots in the saver's numbering.
enum TPosSaverHKEY {
    _CLASSES_ROOT,
    _CURRENT_USER,
    _LOCAL_MACHINE,
    _USERS,
    _PERFORMANCE_DATA,
    _CURRENT_CONFIG,
    _DYN_DATA
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

// A window's placement: its normal (restored) rectangle and how it is shown.
struct TWindowPlacement {
    int showCmd = SW_SHOWNORMAL;
    QPoint ptMaxPosition{-1, -1};
    TRect rcNormalPosition;
};

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Opens one section of an ini file (or one registry key) for its owner's settings. Typed reads and
// writes work only while the store is open: inside the Saving and Restoring events, or between
// OpenFiles and closeFiles.
class TKroSaver : public QObject {
    Q_OBJECT
public:
    explicit TKroSaver(QObject* owner);
    ~TKroSaver() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    const QString& IniName() const { return iniName_; }
    void SetIniName(const QString& value) { iniName_ = value; }
    const QString& IniSection() const { return iniSection_; }
    // Switches an open store to the new section at once.
    void SetIniSection(const QString& value);
    bool UseRegistry() const { return useRegistry_; }
    void SetUseRegistry(bool value) { useRegistry_ = value; }
    const QString& RegKey() const { return regKey_; }
    void SetRegKey(const QString& value) { regKey_ = value; }
    TPosSaverHKEY RegRootKey() const { return regRootKey_; }
    // Only the low seven bits count; a value outside the roots keeps the previous one.
    void SetRegRootKey(int value);

    // Fired while the store is open.
    std::function<void(TKroSaver* Sender)> Saving;
    std::function<void(TKroSaver* Sender)> Restoring;

    virtual void Save();
    virtual void Restore();

    // Opens the store unless it is open; true when this call opened it.
    bool OpenFiles();
    // Closes and frees the store when bFree is set.
    void closeFiles(bool bFree);
    bool isOpen() const { return ini_ || registry_; }

    void saveString(const QString& Token, const QString& Value);
    void saveInteger(const QString& Token, int Value);
    void saveBool(const QString& Token, bool Value);
    QString restoreString(const QString& Token, const QString& Def);
    int restoreInteger(const QString& Token, int Def);
    bool restoreBool(const QString& Token, bool Def);
    void eraseValue(const QString& Token);
    bool eraseKey(const QString& Token);

protected:
    QString ownerName() const;
    // The open ini file's section listing (ini mode only).
    bool currentSectionEmpty() const;

private:
    void requireOpenForSave() const;
    void requireOpenForRestore() const;

    bool enabled_ = true;
    QString iniName_;
    QString iniSection_;
    bool useRegistry_ = false;
    QString regKey_;
    TPosSaverHKEY regRootKey_ = _CLASSES_ROOT;

    std::unique_ptr<IniFile> ini_;
    std::unique_ptr<RegistryStore> registry_;
    QString section_;
};

// Keeps the owner form's placement at 96 pixels per inch and scales it to the screen.
class TFormPosSaver : public TKroSaver {
    Q_OBJECT
public:
    explicit TFormPosSaver(QWidget* owner);

    bool HookShowClose() const { return hookShowClose_; }
    void SetHookShowClose(bool value) { hookShowClose_ = value; }
    bool UsePlacement() const { return usePlacement_; }
    void SetUsePlacement(bool value) { usePlacement_ = value; }
    bool ApplicationCenter() const { return applicationCenter_; }
    void SetApplicationCenter(bool value) { applicationCenter_ = value; }
    bool DefaultCenter() const { return defaultCenter_; }
    void SetDefaultCenter(bool value) { defaultCenter_ = value; }
    int DefaultLeft = 0;
    int DefaultTop = 0;
    int DefaultWidth = 0;
    int DefaultHeight = 0;
    int PixelsPerInch = 96;

    bool FirstRestore = false;
    TWindowPlacement WindowPlacement;

    QSize WindowSize() const;
    void SetWindowSize(const QSize& size);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // Once the owner's properties are set: hooks show and close and computes the centred default.
    void Loaded();

    void Restore() override;
    void Save() override;

    void SetWindowPosition(const QPoint& point);
    void SetWindowWidth(int width);
    void SetWindowHeight(int height);
    void AdjustWindowHeight(int adjustment);

    // Gives the owner window the computed placement (what an owner does with UsePlacement set).
    void ApplyPlacement(QWidget* window) const;

    // The application's main form, for ApplicationCenter.
    static void SetApplicationMainForm(QWidget* form);
    static QWidget* ApplicationMainForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readPlacement();
    QWidget* form() const;

    bool hookShowClose_ = true;
    bool usePlacement_ = true;
    bool applicationCenter_ = false;
    bool defaultCenter_ = false;
    bool loaded_ = false;
    bool shown_ = false;
    TWindowState windowState_ = wsNormal;
};

} // namespace zorvex
