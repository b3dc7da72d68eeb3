/*
 * Keeps settings in one ini section or one registry key and, built on that, a window's position,
 * size and state. A pass opens the store, runs the Saving or Restoring handler and closes the
 * store again. OpenFiles tells whether it did the opening, so that in nested use the outermost
 * caller does the closing. The form saver's methods share WindowPlacement: Restore fills it, a
 * handler may alter it, and ApplyPlacement puts it on a window. Loaded has to run before the first
 * show, since it installs the event filter that starts Restore and Save and computes the centred
 * defaults.
 */
#include "foundation/pos_saver.h"

#include "foundation/screen_info.h"
#include "platform/core/ini_file.h"
#include "platform/core/number_text.h"
#include "platform/registry/registry_store.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace zorvex {

namespace {

// Closes the store at the end of a pass, also when an event handler throws.
class CloseGuard {
public:
    // opened is the result of OpenFiles; with false the store belongs to an outer caller and stays
    // open.
    CloseGuard(TKroSaver& saver, bool opened)
        : saver_(saver)
        , opened_(opened)
    {
    }
    ~CloseGuard() { saver_.closeFiles(opened_); }

private:
    TKroSaver& saver_;
    bool opened_;
};

// The static is created on first use. QPointer turns null by itself when the form is destroyed, so
// readers need a null test but cannot meet a dangling pointer.
QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TKroSaver::TKroSaver(QObject* owner)
    : QObject(owner)
{
}

TKroSaver::~TKroSaver() = default;

QString TKroSaver::ownerName() const
{
    return parent() ? parent()->objectName() : QString();
}

// An empty value stands for the owner's object name. With no ini store open just iniSection_
// changes, and OpenFiles derives section_ from it later.
void TKroSaver::SetIniSection(const QString& value)
{
    iniSection_ = value;
    if (ini_)
        section_ = value.isEmpty() ? ownerName() : value;
}

void TKroSaver::SetRegRootKey(int value)
{
    // The mask accepts a Windows root handle as well as the saver's own number: 0x80000001 & 0x7F
    // is 1, which is _CURRENT_USER.
    const int root = value & 0x7F;
    if (root >= _CLASSES_ROOT && root <= _DYN_DATA)
        regRootKey_ = static_cast<TPosSaverHKEY>(root);
}

bool TKroSaver::OpenFiles()
{
    // An open store is reused whatever the settings say by now; a changed file name or mode takes
    // effect at the next opening. False tells the caller not to close it.
    if (isOpen())
        return false;
    if (useRegistry_) {
        if (regKey_.isEmpty())
            throw ePosSaverException(ownerName() + QStringLiteral(" - Registry key not assigned."));
        registry_ = std::make_unique<RegistryStore>(static_cast<RegRoot>(regRootKey_));
        registry_->createKey(regKey_);
        return true;
    }
    if (iniName_.isEmpty())
        throw ePosSaverException(ownerName() + QStringLiteral(" - INI file not assigned."));
    // WriteOnly truncates, so this test is what keeps existing settings. A missing file is made
    // empty, with its folder, and is closed at the end of the block before IniFile gets the name.
    if (!QFileInfo::exists(iniName_)) {
        QDir().mkpath(QFileInfo(iniName_).absolutePath());
        QFile created(iniName_);
        if (!created.open(QIODevice::WriteOnly))
            throw ePosSaverException(QStringLiteral("Cannot create the settings file \"%1\": %2")
                                         .arg(iniName_, created.errorString()));
    }
    ini_ = std::make_unique<IniFile>(iniName_);
    // Writes of one pass reach the disk together when the store closes.
    ini_->beginUpdate();
    section_ = iniSection_.isEmpty() ? ownerName() : iniSection_;
    return true;
}

// Callers pass on the result of OpenFiles, so a call with false leaves the store to whoever opened
// it.
void TKroSaver::closeFiles(bool bFree)
{
    if (!bFree)
        return;
    registry_.reset();
    if (ini_) {
        // ini_ is emptied before endUpdate runs, so isOpen is already false if that call throws,
        // and the local pointer still frees the object.
        std::unique_ptr<IniFile> ini = std::move(ini_);
        ini->endUpdate();
    }
}

// Disabled, it does not even open the store. Called while a store is open, it uses that one and
// leaves it open afterwards.
void TKroSaver::Save()
{
    if (!enabled_)
        return;
    const bool opened = OpenFiles();
    CloseGuard guard(*this, opened);
    if (Saving)
        Saving(this);
}

void TKroSaver::Restore()
{
    if (!enabled_)
        return;
    const bool opened = OpenFiles();
    CloseGuard guard(*this, opened);
    if (Restoring)
        Restoring(this);
}

// Tests for an open store and not for the event that is running, so a save from a Restoring
// handler passes as well.
void TKroSaver::requireOpenForSave() const
{
    if (!isOpen())
        throw ePosSaverException(QStringLiteral("Trying to save outside Saving Event"));
}

void TKroSaver::requireOpenForRestore() const
{
    if (!isOpen())
        throw ePosSaverException(QStringLiteral("Trying to save outside Restoring Event"));
}

void TKroSaver::saveString(const QString& Token, const QString& Value)
{
    requireOpenForSave();
    if (registry_) {
        try {
            registry_->writeString(regKey_, Token, Value);
        } catch (const Exception&) {
            // Registry writes never stop a settings pass.
        }
        return;
    }
    // Unlike in the registry branch, an exception from the ini store reaches the caller.
    ini_->writeString(section_, Token, Value);
}

void TKroSaver::saveInteger(const QString& Token, int Value)
{
    requireOpenForSave();
    if (registry_) {
        try {
            registry_->writeInteger(regKey_, Token, Value);
        } catch (const Exception&) {
        }
        return;
    }
    ini_->writeInteger(section_, Token, Value);
}

void TKroSaver::saveBool(const QString& Token, bool Value)
{
    requireOpenForSave();
    if (registry_) {
        try {
            // The registry holds a flag as the integer 1 or 0, the form that restoreBool reads
            // back.
            registry_->writeInteger(regKey_, Token, Value ? 1 : 0);
        } catch (const Exception&) {
        }
        return;
    }
    ini_->writeBool(section_, Token, Value);
}

QString TKroSaver::restoreString(const QString& Token, const QString& Def)
{
    requireOpenForRestore();
    if (registry_) {
        const auto value = registry_->readString(regKey_, Token);
        // An empty stored text counts as missing when the caller has a default: stored "" with Def
        // "A" gives "A".
        if (!value || (value->isEmpty() && !Def.isEmpty()))
            return Def;
        return *value;
    }
    return ini_->readString(section_, Token, Def);
}

int TKroSaver::restoreInteger(const QString& Token, int Def)
{
    requireOpenForRestore();
    if (registry_)
        return registry_->readInteger(regKey_, Token).value_or(Def);
    return ini_->readInteger(section_, Token, Def);
}

bool TKroSaver::restoreBool(const QString& Token, bool Def)
{
    requireOpenForRestore();
    // A missing value takes Def as 1 or 0, and a stored number other than 0 reads as true.
    if (registry_)
        return registry_->readInteger(regKey_, Token).value_or(Def ? 1 : 0) != 0;
    return ini_->readBool(section_, Token, Def);
}

// Registry exceptions are not caught here, unlike in the save methods.
void TKroSaver::eraseValue(const QString& Token)
{
    requireOpenForRestore();
    if (registry_)
        registry_->deleteValue(regKey_, Token);
    else
        ini_->deleteKey(section_, Token);
}

// Token names a subkey of regKey_ in registry mode but a whole section of the file in ini mode,
// where the result is true in either case.
bool TKroSaver::eraseKey(const QString& Token)
{
    requireOpenForRestore();
    if (registry_)
        return registry_->deleteKey(RegistryStore::normalizePath(regKey_) + u'\\' + Token);
    ini_->eraseSection(Token);
    return true;
}

bool TKroSaver::currentSectionEmpty() const
{
    // False without an open ini store, so registry mode does not count as empty.
    return ini_ && ini_->readSectionValues(section_).isEmpty();
}

// ---------------------------------------------------------------------------------------------

TFormPosSaver::TFormPosSaver(QWidget* owner)
    : TKroSaver(owner)
{
}

// Null without an owner, which is why the callers test the result.
QWidget* TFormPosSaver::form() const
{
    return qobject_cast<QWidget*>(parent());
}

void TFormPosSaver::SetApplicationMainForm(QWidget* form)
{
    mainForm() = form;
}

QWidget* TFormPosSaver::ApplicationMainForm()
{
    return mainForm();
}

QSize TFormPosSaver::WindowSize() const
{
    return QSize(WindowPlacement.rcNormalPosition.width(), WindowPlacement.rcNormalPosition.height());
}

// The top left corner stays. Right and Bottom lie just past the window: Left 100 and width 300
// give Right 400.
void TFormPosSaver::SetWindowSize(const QSize& size)
{
    WindowPlacement.rcNormalPosition.Right = WindowPlacement.rcNormalPosition.Left + size.width();
    WindowPlacement.rcNormalPosition.Bottom = WindowPlacement.rcNormalPosition.Top + size.height();
}

// Sets showCmd together with windowState_, because ApplyPlacement looks at showCmd alone.
void TFormPosSaver::SetWindowState(TWindowState state)
{
    switch (state) {
    case wsNormal:
        WindowPlacement.showCmd = SW_SHOWNORMAL;
        break;
    case wsMinimized:
        WindowPlacement.showCmd = SW_SHOWMINIMIZED;
        break;
    case wsMaximized:
        WindowPlacement.showCmd = SW_SHOWMAXIMIZED;
        WindowPlacement.ptMaxPosition = QPoint(0, 0);
        break;
    }
    windowState_ = state;
}

// Moves the top left corner while Right and Bottom stay, so the size changes too; set the width
// and height after the position, not before.
void TFormPosSaver::SetWindowPosition(const QPoint& point)
{
    WindowPlacement.rcNormalPosition.Left = point.x();
    WindowPlacement.rcNormalPosition.Top = point.y();
}

void TFormPosSaver::SetWindowWidth(int width)
{
    WindowPlacement.rcNormalPosition.Right = WindowPlacement.rcNormalPosition.Left + width;
}

void TFormPosSaver::SetWindowHeight(int height)
{
    WindowPlacement.rcNormalPosition.Bottom = WindowPlacement.rcNormalPosition.Top + height;
}

void TFormPosSaver::AdjustWindowHeight(int adjustment)
{
    WindowPlacement.rcNormalPosition.Bottom += adjustment;
}

// Works once. Default sizes, centring flags and HookShowClose have to be set before the call, as
// later changes are not looked at again.
void TFormPosSaver::Loaded()
{
    if (loaded_)
        return;
    loaded_ = true;
    QWidget* owner = form();
    if (!owner)
        return;
    if (hookShowClose_)
        owner->installEventFilter(this);
    if (!defaultCenter_)
        return;

    const ScreenMetrics screen = ScreenInfo::current();
    const QWidget* main = mainForm();
    // A main form that owns this saver cannot be centred over itself, so the screen is used then,
    // as it is without a main form.
    if (applicationCenter_ && main && main != owner) {
        const QRect g = main->geometry();
        // With the main form at x 200 and 1000 wide, a 600 wide window gets Left 200 + (1000 -
        // 600) / 2 = 400.
        DefaultTop = g.y() + (g.height() - DefaultHeight) / 2;
        DefaultLeft = g.x() + (g.width() - DefaultWidth) / 2;
    } else {
        DefaultTop = (screen.height - DefaultHeight) / 2;
        DefaultLeft = (screen.width - DefaultWidth) / 2;
    }
    // The far edge is pulled in first and the near edge last, so a window larger than the screen
    // starts at 0 and runs over on the right or below.
    if (DefaultLeft + DefaultWidth > screen.width)
        DefaultLeft = screen.width - DefaultWidth;
    if (DefaultLeft < 0)
        DefaultLeft = 0;
    if (DefaultTop + DefaultHeight > screen.height)
        DefaultTop = screen.height - DefaultHeight;
    if (DefaultTop < 0)
        DefaultTop = 0;
}

void TFormPosSaver::readPlacement()
{
    const QWidget* owner = form();
    if (!owner)
        return;
    // For a maximized or minimized window normalGeometry is the size it returns to. Where Qt has
    // none, the current geometry serves.
    const QRect normal = owner->normalGeometry().isValid() ? owner->normalGeometry() : owner->geometry();
    // Built from x + width, because QRect::right() is one less than that.
    WindowPlacement.rcNormalPosition = TRect{normal.x(), normal.y(), normal.x() + normal.width(),
                                             normal.y() + normal.height()};
    const Qt::WindowStates state = owner->windowState();
    // Minimized is tested first, since Qt can set both flags at once.
    WindowPlacement.showCmd = state.testFlag(Qt::WindowMinimized) ? SW_SHOWMINIMIZED
        : state.testFlag(Qt::WindowMaximized)                      ? SW_SHOWMAXIMIZED
                                                                    : SW_SHOWNORMAL;
}

void TFormPosSaver::Restore()
{
    if (!Enabled())
        return;
    const ScreenMetrics screen = ScreenInfo::current();
    // Stored values refer to PixelsPerInch: on a screen with 144 and the usual 96, k is 1.5 and a
    // stored width of 600 becomes 900.
    const double k = static_cast<double>(screen.pixelsPerInch) / PixelsPerInch;

    const bool opened = OpenFiles();
    CloseGuard guard(*this, opened);
    readPlacement();

    const TRect defaults{DefaultLeft, DefaultTop, DefaultLeft + DefaultWidth, DefaultTop + DefaultHeight};
    TRect& r = WindowPlacement.rcNormalPosition;
    // With an empty section the defaults are taken as they are, without the factor k and without
    // the screen checks below.
    if (!UseRegistry() && currentSectionEmpty()) {
        FirstRestore = true;
        windowState_ = wsNormal;
        WindowPlacement.showCmd = SW_SHOWNORMAL;
        r = defaults;
    } else {
        // Clamped so that the cast gives an existing state: a stored 7 becomes 2, wsMaximized.
        windowState_ = static_cast<TWindowState>(qBound(0, restoreInteger(QStringLiteral("WindowState"), 0), 2));
        // A missing Top reads as -1 and marks a first restore.
        FirstRestore = restoreInteger(QStringLiteral("Top"), -1) == -1;
        switch (windowState_) {
        case wsNormal:
            WindowPlacement.showCmd = SW_SHOWNORMAL;
            break;
        case wsMinimized:
            WindowPlacement.showCmd = SW_SHOWMINIMIZED;
            break;
        case wsMaximized:
            WindowPlacement.showCmd = SW_SHOWMAXIMIZED;
            if (UseRegistry())
                WindowPlacement.ptMaxPosition = QPoint(0, 0);
            break;
        }
        r.Top = roundHalfEvenInt(k * restoreInteger(QStringLiteral("Top"), DefaultTop));
        r.Left = roundHalfEvenInt(k * restoreInteger(QStringLiteral("Left"), DefaultLeft));
        // Width and height are rounded by themselves and then added to the corner, so the size
        // does not depend on where the window stands.
        r.Right = r.Left + roundHalfEvenInt(k * restoreInteger(QStringLiteral("Width"), DefaultWidth));
        r.Bottom = r.Top + roundHalfEvenInt(k * restoreInteger(QStringLiteral("Height"), DefaultHeight));
        // A corner off the screen, such as one saved on a monitor to the left, discards the whole
        // stored rectangle.
        if (r.Top < 0 || r.Left < 0 || r.Top > screen.height || r.Left > screen.width)
            r = defaults;
        // Tests the defaults as well if they were chosen above. A rectangle past an edge is cut to
        // the screen size and centred: 1900 wide at Left 100 would end at 2000 on a 1920 screen,
        // so Left becomes (1920 - 1900) / 2 = 10.
        const bool fits = r.Top >= 0 && r.Left >= 0 && r.Right <= screen.width && r.Bottom <= screen.height;
        if (!fits) {
            const int height = qMin(r.height(), screen.height);
            const int width = qMin(r.width(), screen.width);
            r.Left = (screen.width - width) / 2;
            r.Top = (screen.height - height) / 2;
            r.Right = r.Left + width;
            r.Bottom = r.Top + height;
        }
    }
    // This branch applies the rectangle but not showCmd.
    if (!usePlacement_) {
        if (QWidget* owner = form())
            owner->setGeometry(r.Left, r.Top, r.width(), r.height());
    }
    // Comes last, so the handler sees the corrected placement and can still read its own values.
    if (Restoring)
        Restoring(this);
}

void TFormPosSaver::Save()
{
    if (!Enabled())
        return;
    const ScreenMetrics screen = ScreenInfo::current();
    // The inverse of the factor in Restore: 900 pixels at 144 pixels per inch are stored as 900 *
    // 96 / 144 = 600.
    const double k = static_cast<double>(PixelsPerInch) / screen.pixelsPerInch;

    const bool opened = OpenFiles();
    CloseGuard guard(*this, opened);
    readPlacement();

    const TRect& r = WindowPlacement.rcNormalPosition;
    saveInteger(QStringLiteral("Top"), roundHalfEvenInt(k * r.Top));
    saveInteger(QStringLiteral("Left"), roundHalfEvenInt(k * r.Left));
    saveInteger(QStringLiteral("Width"), roundHalfEvenInt(k * r.width()));
    saveInteger(QStringLiteral("Height"), roundHalfEvenInt(k * r.height()));
    // Uses the numbers of TWindowState, with 0 when there is no form.
    int state = 0;
    if (const QWidget* owner = form()) {
        const Qt::WindowStates ws = owner->windowState();
        state = ws.testFlag(Qt::WindowMinimized) ? 1 : ws.testFlag(Qt::WindowMaximized) ? 2 : 0;
    }
    saveInteger(QStringLiteral("WindowState"), state);
    if (!UseRegistry()) {
        switch (WindowPlacement.showCmd) {
        case SW_SHOWNORMAL:
            saveInteger(QStringLiteral("WindowState"), 0);
            break;
        case SW_SHOWMINIMIZED:
            saveInteger(QStringLiteral("WindowState"), 1);
            break;
        case SW_SHOWMAXIMIZED:
            saveInteger(QStringLiteral("WindowState"), 2);
            break;
        default:
            break;
        }
    }
    // Runs after the placement is written, so a handler can replace those values under the same
    // tokens.
    if (Saving)
        Saving(this);
}

void TFormPosSaver::ApplyPlacement(QWidget* window) const
{
    const TRect& r = WindowPlacement.rcNormalPosition;
    // The normal rectangle goes in before the state flag, so that it is the one the window returns
    // to.
    window->setGeometry(r.Left, r.Top, r.width(), r.height());
    if (WindowPlacement.showCmd == SW_SHOWMAXIMIZED)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else if (WindowPlacement.showCmd == SW_SHOWMINIMIZED)
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

bool TFormPosSaver::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, for example when the user minimizes the
    // window, and do not mean that the program shows or hides it.
    if (watched == parent() && !event->spontaneous()) {
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            Restore();
        } else if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) && shown_) {
            // Cleared before saving, so a Hide that follows the Close does not save a second time.
            shown_ = false;
            Save();
        }
    }
    return TKroSaver::eventFilter(watched, event);
}

} // namespace zorvex
