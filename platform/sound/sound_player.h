#pragma once

#include <QString>

#include <memory>

namespace zorvex {

// Plays short sounds without waiting for them: a named sound of the desktop's sound theme
// ("dialog-information") or a sound file. A machine without a sound server stays silent.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playEvent(const QString& eventId) = 0;
    virtual void playFile(const QString& fileName) = 0;
};

// The player every caller uses: libcanberra unless a test put its own in place.
class SoundSystem {
public:
    static SoundPlayer& player();
    // Null puts the system's player back.
    static void setPlayer(std::shared_ptr<SoundPlayer> player);
};

// The sound-theme name of a takeoff sound code: 1 information, 2 question, 3 error, 4 logout,
// 5 login, 6 warning, 7 bell (the system sounds the Windows version played); empty for any other
// code.
QString takeoffSoundEvent(int code);

// Plays takeoff sound `code`: 1 to 7 the theme's sound, 8 the file (when one is named); 0 and any
// other code nothing. True when something was asked to play.
bool playTakeoffSound(int code, const QString& soundFile);

} // namespace zorvex
