#include "platform/sound/sound_player.h"

#include <QFile>

#include <canberra.h>

#include <array>

namespace zorvex {

namespace {

// One libcanberra context for the process, made on first use. When it cannot be opened (no
// sound server, no backend) every call does nothing.
class CanberraPlayer : public SoundPlayer {
public:
    ~CanberraPlayer() override
    {
        if (context_)
            ca_context_destroy(context_);
    }

    void playEvent(const QString& eventId) override
    {
        if (ca_context* c = context())
            ca_context_play(c, 0, CA_PROP_EVENT_ID, eventId.toUtf8().constData(), nullptr);
    }

    void playFile(const QString& fileName) override
    {
        if (ca_context* c = context())
            ca_context_play(c, 0, CA_PROP_MEDIA_FILENAME, QFile::encodeName(fileName).constData(), nullptr);
    }

private:
    ca_context* context()
    {
        if (!tried_) {
            tried_ = true;
            if (ca_context_create(&context_) != CA_SUCCESS) {
                context_ = nullptr;
            } else if (ca_context_open(context_) != CA_SUCCESS) {
                ca_context_destroy(context_);
                context_ = nullptr;
            }
        }
        return context_;
    }

    ca_context* context_ = nullptr;
    bool tried_ = false;
};

std::shared_ptr<SoundPlayer>& current()
{
    static std::shared_ptr<SoundPlayer> player;
    return player;
}

} // namespace

SoundPlayer& SoundSystem::player()
{
    std::shared_ptr<SoundPlayer>& p = current();
    if (!p)
        p = std::make_shared<CanberraPlayer>();
    return *p;
}

void SoundSystem::setPlayer(std::shared_ptr<SoundPlayer> player)
{
    current() = std::move(player);
}

QString takeoffSoundEvent(int code)
{
    static const std::array<const char*, 7> events = {
        "dialog-information", // SystemAsterisk
        "dialog-question", // SystemQuestion
        "dialog-error", // SystemHand
        "desktop-logout", // SystemExit
        "desktop-login", // SystemStart
        "dialog-warning", // SystemExclamation
        "bell", // .Default
    };
    if (code < 1 || code > 7)
        return QString();
    return QString::fromLatin1(events[static_cast<std::size_t>(code - 1)]);
}

bool playTakeoffSound(int code, const QString& soundFile)
{
    if (code >= 1 && code <= 7) {
        SoundSystem::player().playEvent(takeoffSoundEvent(code));
        return true;
    }
    if (code == 8 && !soundFile.isEmpty()) {
        SoundSystem::player().playFile(soundFile);
        return true;
    }
    return false;
}

} // namespace zorvex
