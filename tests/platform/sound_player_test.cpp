/*
 * Checks which sound a takeoff code asks for, by putting a recording player in place of the real
 * one and comparing its log. The fixture installs the recorder before a test and removes it
 * afterwards, since the player is shared through SoundSystem. The last test runs without the
 * recorder and needs the calls merely to return.
 */
#include "platform/sound/sound_player.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace zorvex {
namespace {

class RecordingPlayer : public SoundPlayer {
public:
    QStringList played;
    void playEvent(const QString& eventId) override { played << QStringLiteral("event:") + eventId; }
    void playFile(const QString& fileName) override { played << QStringLiteral("file:") + fileName; }
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { SoundSystem::setPlayer(recorder); }
    void TearDown() override { SoundSystem::setPlayer(nullptr); }
    // The test and SoundSystem share this object, so the log can be read here after
    // playTakeoffSound has filled it.
    std::shared_ptr<RecordingPlayer> recorder = std::make_shared<RecordingPlayer>();
};

TEST_F(SoundTest, EachTakeoffSoundCodePlaysItsThemeSoundOrTheFile)
{
    // A null played means no sound and a false result: code 8 without a file, and the codes 9 and
    // -1 outside the range.
    const struct {
        int code;
        const char* file;
        const char* played;
    } cases[] = {
        { 0, "", nullptr },
        { 1, "", "event:dialog-information" },
        { 2, "", "event:dialog-question" },
        { 3, "", "event:dialog-error" },
        { 4, "", "event:desktop-logout" },
        { 5, "", "event:desktop-login" },
        { 6, "", "event:dialog-warning" },
        { 7, "", "event:bell" },
        { 8, "/sounds/click.wav", "file:/sounds/click.wav" },
        { 8, "", nullptr },
        { 9, "/sounds/click.wav", nullptr },
        { -1, "", nullptr },
    };
    for (const auto& c : cases) {
        // Emptied for each row, or the sounds of earlier rows would spoil the comparison.
        recorder->played.clear();
        const bool asked = playTakeoffSound(c.code, QString::fromLatin1(c.file));
        if (c.played) {
            EXPECT_TRUE(asked) << c.code;
            EXPECT_EQ(recorder->played, QStringList { QString::fromLatin1(c.played) }) << c.code;
        } else {
            EXPECT_FALSE(asked) << c.code;
            EXPECT_TRUE(recorder->played.isEmpty()) << c.code;
        }
    }
}

TEST(SoundSystemTest, TheSystemPlayerReturnsAtOnceWithOrWithoutASoundServer)
{
    SoundSystem::setPlayer(nullptr);
    playTakeoffSound(7, QString());
    playTakeoffSound(8, QStringLiteral("/no/such/sound.wav"));
    SUCCEED();
}

} // namespace
} // namespace zorvex
