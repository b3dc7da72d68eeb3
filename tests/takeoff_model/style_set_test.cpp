/*
 * Tests loading, selecting, saving, backing up and restoring a file of drawing styles, using real
 * files in a temporary folder. Loading turns the file into a cleaned list of lines in memory,
 * selecting a style number reads its fields from that list, and saving writes the list back in the
 * encoding it was read in. Group lines look like [Name]=n and style lines start with two spaces.
 * Problems are reported through OnMessage, which the fixture records so that tests can check both
 * the messages and their absence.
 */
#include "takeoff_model/custom_style_set.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zorvex;

namespace {

// One recorded message. The buttons and the other handler arguments are not kept because no test
// looks at them.
struct Said {
    QString caption;
    QString text;
    TMsgDlgType type;
};

// Each test gets its own folder, style set and message list, so files and messages from one test
// cannot reach another.
class StyleSetFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("StyleSets.ini"));
        set.StyleFile = file;
        // Answers every message with mrOk at once, so nothing waits for a user. It captures the
        // fixture, which is sound because the set is a member and does not outlive it.
        set.OnMessage = [this](const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons, int,
                            TMsgDlgBtn, int& result, TSender) {
            said.push_back({ caption, text, type });
            result = mrOk;
        };
    }

    void write(const QByteArray& bytes) { test::writeFile(file, bytes); }
    // Without an argument it reads the style file itself; backups are read by passing their path.
    QByteArray onDisk(const QString& path = {}) const { return test::readFile(path.isEmpty() ? file : path); }
    QString backupPath() const { return dir.filePath(QStringLiteral("StyleSets.~ini")); }

    // The backup file name resolves to a path below this folder.
    test::ScopedDataHome home;
    QTemporaryDir dir;
    QString file;
    TKroCustomStyleSet set;
    std::vector<Said> said;
};

// The default group has number 0 and the default style has number 1, its sixth field. Other tests
// append their groups after these two lines, so the first appended line is at position 2 in
// SetList.
const QByteArray DefaultLines = "[Default]=0\r\n  Default=0,0,0,1,2,1\r\n";

} // namespace

TEST_F(StyleSetFile, AMissingOrUnnamedFileGivesExactlyTheDefaultSet)
{
    // The missing file and the empty name must lead to the same set, and neither counts as a
    // failed load.
    for (const QString& name : { file, QString() }) {
        set.StyleFile = name;
        ASSERT_TRUE(set.LoadStyleSets());
        EXPECT_EQ(set.SetList.Lines, QStringList({ "[Default]=0", "  Default=0,0,0,1,2,1" }));
        EXPECT_EQ(set.GetPointText(1), "");
        EXPECT_EQ(set.MaxIndex(), 1);
    }
    EXPECT_FALSE(QFile::exists(file)) << "loading writes nothing";
}

TEST_F(StyleSetFile, TheCustomPointIsTwelveInMemoryAndMinusOneOnDisk)
{
    write(DefaultLines + "[Walls]=2\r\n  X=255,-1,0,1,4,7,4,AB\r\n");
    set.LoadStyleSets();
    // The second field is the point style. It changes from -1 to 12 on loading and back to -1 on
    // saving.
    EXPECT_EQ(set.SetList[3], "  X=255,12,0,1,4,7,4,AB");
    // 7 is the style's number, not its position in the list, which is 3.
    set.SetStyleIndex(7);
    EXPECT_EQ(set.PointStyle(), 12);
    EXPECT_EQ(set.LineColor(), 255u);
    // The name keeps the two spaces that mark a style line.
    EXPECT_EQ(set.StyleName, "  X");
    EXPECT_EQ(set.GetPointText(7), "AB");
    ASSERT_TRUE(set.SaveStyleSets());
    EXPECT_EQ(onDisk(), DefaultLines + "[Walls]=2\r\n  X=255,-1,0,1,4,7,4,AB\r\n");
    EXPECT_EQ(set.SetList[3], "  X=255,12,0,1,4,7,4,AB") << "memory keeps 12";
}

TEST_F(StyleSetFile, LoadingDropsForeignLinesAndNumbersNewStyles)
{
    write(DefaultLines
        + "\r\n; a comment\r\nstray text\r\n  A=0,0,0,1,4,5,4,\r\n  B=0,0,0,1,4,0,4,Q\r\n  C=9,1,2,3,10,0\r\n"
          "  no equals sign\r\n");
    set.LoadStyleSets();
    // Blank lines, comments, stray text and the indented line without an equals sign are gone. B
    // and C had number 0 and get the next ones after the highest in use, 5, so they become 6 and
    // 7. C also gains an empty text field.
    EXPECT_EQ(set.SetList.Lines,
        QStringList({ "[Default]=0", "  Default=0,0,0,1,2,1", "  A=0,0,0,1,4,5,4,", "  B=0,0,0,1,4,6,4,Q",
            "  C=9,1,2,3,10,7," }));
    EXPECT_EQ(set.GetPointText(7), "");
    EXPECT_EQ(set.GetPointText(6), "Q");
    set.SaveStyleSets();
    EXPECT_FALSE(onDisk().contains("comment"));

    write(DefaultLines + "[G]=2\r\n  D=0,0,0,1,4\r\n");
    set.LoadStyleSets();
    EXPECT_EQ(set.SetList[3], "  D=0,0,0,1,4,3,") << "a style without a number gets its position";
}

TEST_F(StyleSetFile, RenumberingNeverRepeatsTheDefaultStylesNumber)
{
    write(DefaultLines + "[G]=2\r\n  A=0,0,0,1,4,0,4,\r\n");
    set.LoadStyleSets();
    // The highest style number in use is 1, so the new one is 2. The group's own 2 does not count,
    // because groups and styles are numbered separately.
    EXPECT_EQ(set.SetList[3], "  A=0,0,0,1,4,2,4,");
    set.SetStyleIndex(2);
    EXPECT_EQ(set.StyleName, "  A");
}

TEST_F(StyleSetFile, AStylesNumberIsNeverAnsweredByAGroupLine)
{
    // The group and its style both have number 5. The style's fields are line colour, point style,
    // line style, line width, fill style and number, with the point text last.
    write(DefaultLines + "[G]=5\r\n  A=65280,3,1,2,9,5,4,Z\r\n");
    set.LoadStyleSets();
    set.SetStyleIndex(5);
    // Position 2 is the group line, which a search on the number alone would reach first.
    EXPECT_EQ(set.Selected, 3);
    EXPECT_EQ(set.LineColor(), 65280u);
    EXPECT_EQ(set.PointStyle(), 3);
    EXPECT_EQ(set.LineStyle(), 1);
    EXPECT_EQ(set.LineWidth(), 2);
    EXPECT_EQ(set.FillStyle(), 9);
    EXPECT_EQ(set.PointText(), "Z");
    EXPECT_EQ(set.GetPointText(5), "Z");
    EXPECT_EQ(set.MaxIndex(), 5);
}

TEST_F(StyleSetFile, SelectingByNumber)
{
    write(DefaultLines + "[G]=2\r\n  A=255,0,0,1,4,3,4,\r\n");
    set.LoadStyleSets();
    set.SetStyleIndex(3);
    ASSERT_EQ(set.Selected, 3);
    set.SetStyleIndex(-1);
    EXPECT_EQ(set.Selected, 3) << "negative numbers change nothing";
    set.SetStyleIndex(99);
    // Falling back to a real style line means the getters still have fields to read; the fill
    // style 2 below comes from the default line.
    EXPECT_EQ(set.Selected, 1) << "an unknown number selects the default style line";
    EXPECT_EQ(set.StyleIndex(), 1);
    EXPECT_EQ(set.StyleName, "  Default");
    EXPECT_EQ(set.FillStyle(), 2);
}

TEST_F(StyleSetFile, SavingKeepsThePreviousVersionAndNeverLeavesTheFileAbsent)
{
    write(DefaultLines);
    set.LoadStyleSets();
    set.SetList.Add(QStringLiteral("[First]=2"));
    ASSERT_TRUE(set.SaveStyleSets());
    const QByteArray first = onDisk();
    // A second save is needed to tell the versions apart: the backup must hold the result of the
    // first save, not the file the test began with.
    set.SetList.Add(QStringLiteral("[Second]=3"));
    ASSERT_TRUE(set.SaveStyleSets());
    EXPECT_EQ(onDisk(backupPath()), first);
    EXPECT_EQ(onDisk(), first + "[Second]=3\r\n");
    // The temporary file must not remain after a successful save.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("StyleSets.tmp"))));
    EXPECT_TRUE(said.empty());
}

TEST_F(StyleSetFile, AFailedSaveIsReportedAndChangesNothing)
{
    write(DefaultLines);
    set.LoadStyleSets();
    // The folder does not exist, so the temporary file cannot be created. The name is changed
    // after loading so that the set still holds the lines from the good file.
    set.StyleFile = dir.filePath(QStringLiteral("missing/StyleSets.ini"));
    set.SetList.Add(QStringLiteral("[New]=2"));
    EXPECT_FALSE(set.SaveStyleSets());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].caption, "Save Style Sets");
    EXPECT_TRUE(said[0].text.startsWith("Unable to write temp file - ")) << said[0].text.toStdString();
    EXPECT_EQ(said[0].type, mtError);
    EXPECT_EQ(set.SetList.Count(), 3) << "the edits stay in memory";

    // With no handler to show the message, a failed save throws instead of returning false.
    set.OnMessage = nullptr;
    EXPECT_THROW(set.SaveStyleSets(), eStyleSetException);
}

TEST_F(StyleSetFile, ASharedFileThisUserMayNotWriteIsNotWrittenAndTheUserIsTold)
{
    write(DefaultLines + "[G]=2\r\n");
    set.ShareStyles = true;
    set.LoadStyleSets();
    // The result is false even though nothing was edited, so false alone does not mean that
    // changes were lost.
    EXPECT_FALSE(set.SaveStyleSets());
    EXPECT_TRUE(said.empty()) << "nothing was lost";
    set.SetList.Add(QStringLiteral("  New=255,0,0,1,3,3,4,"));
    EXPECT_FALSE(set.SaveStyleSets());
    EXPECT_EQ(onDisk(), DefaultLines + "[G]=2\r\n");
    // The refused edit is dropped and the list matches the file again. That is why the same style
    // is added a second time once writing is allowed.
    EXPECT_EQ(set.SetList.Lines, QStringList({ "[Default]=0", "  Default=0,0,0,1,2,1", "[G]=2" }));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].caption, "Save Style Sets");
    EXPECT_TRUE(said[0].text.contains("not saved"));
    set.AllowWriting = true;
    set.SetList.Add(QStringLiteral("  New=255,0,0,1,3,3,4,"));
    EXPECT_TRUE(set.SaveStyleSets());
    EXPECT_TRUE(onDisk().endsWith("  New=255,0,0,1,3,3,4,\r\n"));
}

TEST_F(StyleSetFile, WithoutAFileNameNothingIsWrittenAndTheEditsStay)
{
    set.StyleFile.clear();
    set.LoadStyleSets();
    set.SetList.Add(QStringLiteral("[G]=2"));
    // Unlike the refused save of a shared file, this one keeps the edits in memory.
    EXPECT_FALSE(set.SaveStyleSets());
    EXPECT_EQ(set.SetList.Count(), 3);
}

TEST_F(StyleSetFile, BackupAndRestore)
{
    const QString backup = TKroCustomStyleSet::BackupFileName();
    EXPECT_EQ(backup, home.path() + "/Kelvane/Zorvex/StyleSets.ini");
    write(DefaultLines + "[Mine]=2\r\n");
    set.LoadStyleSets();

    // No backup has been made yet, so restoring stops with a message that names the expected file.
    EXPECT_FALSE(set.RestoreStyleSets(&set));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].caption, "Restore Styles");
    EXPECT_EQ(said[0].text, "Backup file " + backup + " does not exist.");

    // The backup folder is not made by the backup.
    set.BackupStyleSets(&set);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].caption, "Backup Style Sets");
    EXPECT_EQ(said[1].type, mtError);

    ASSERT_TRUE(QDir().mkpath(home.path() + "/Kelvane/Zorvex"));
    set.BackupStyleSets(&set);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[2].text, "Styles are backed up in " + backup + ".");
    EXPECT_EQ(onDisk(backup), DefaultLines + "[Mine]=2\r\n");

    // Puts a file without the [Mine] group in place, so that a successful restore has a visible
    // effect.
    write(DefaultLines);
    set.LoadStyleSets();
    EXPECT_TRUE(set.RestoreStyleSets(&set));
    EXPECT_EQ(said.back().text, "Styles have been restored from " + backup + ".");
    EXPECT_EQ(onDisk(), DefaultLines + "[Mine]=2\r\n");
    // The restore also reloads the set, so the restored group is in memory without another call to
    // LoadStyleSets.
    EXPECT_EQ(set.SetList.Count(), 3);
}

TEST_F(StyleSetFile, AFailedRestoreLeavesBothFilesAndTheSet)
{
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Kelvane/Zorvex"));
    test::writeFile(TKroCustomStyleSet::BackupFileName(), DefaultLines + "[Backup]=2\r\n");
    // The backup exists this time, but the target folder does not, so it is the copy that fails.
    set.StyleFile = dir.filePath(QStringLiteral("gone/StyleSets.ini"));
    set.LoadStyleSets();
    EXPECT_FALSE(set.RestoreStyleSets(&set));
    EXPECT_EQ(said.back().caption, "Restore Styles");
    EXPECT_TRUE(said.back().text.startsWith("Unable to copy backup file ")) << said.back().text.toStdString();
    EXPECT_EQ(set.SetList.Count(), 2);
    EXPECT_EQ(onDisk(TKroCustomStyleSet::BackupFileName()), DefaultLines + "[Backup]=2\r\n");
}

TEST_F(StyleSetFile, FilesAreWrittenBackInTheEncodingTheyWereReadIn)
{
    // Includes byte 0x81, which has no character in Windows-1252, next to accented letters and the
    // euro sign. Its style has a number and all its fields, so loading and saving have nothing to
    // tidy and the bytes can be compared directly.
    QByteArray cp1252 = DefaultLines + "[Caf\xE9 \x80]=2\r\n  Gr\xFC\x81n=255,-1,0,1,4,3,4,\x9C\r\n";
    QByteArray utf16;
    const QString text
        = QString::fromUtf8("[Default]=0\r\n  Default=0,0,0,1,2,1\r\n[Ω Wände]=2\r\n  Ä=1,-1,0,1,4,3,4,ü\r\n");
    // The byte order mark FF FE means the low byte of each unit comes first; the big-endian copy
    // below starts with FE FF and swaps the two.
    utf16.append("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.push_back(char(c.unicode() & 0xFF));
        utf16.push_back(char(c.unicode() >> 8));
    }
    QByteArray utf16be("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16be.push_back(char(c.unicode() >> 8));
        utf16be.push_back(char(c.unicode() & 0xFF));
    }
    const QByteArray utf8 = "\xEF\xBB\xBF" + text.toUtf8();
    // The same set loads all four files in turn, so the encoding has to be determined anew on each
    // load and not carried over.
    for (const QByteArray& bytes : { cp1252, utf16, utf16be, utf8 }) {
        write(bytes);
        set.LoadStyleSets();
        set.SaveStyleSets();
        EXPECT_EQ(onDisk(), bytes);
    }
    write(cp1252);
    set.LoadStyleSets();
    EXPECT_EQ(set.SetList[2], QString::fromUtf8("[Café €]=2"));
    // The undefined byte 0x81 is read as U+0081, which lets it be written back unchanged. 0x9C
    // becomes the ligature U+0153.
    EXPECT_EQ(set.SetList[3], QString::fromUtf8("  Gr\u00FC\u0081n=255,12,0,1,4,3,4,\u0153"));
    write(utf16);
    set.LoadStyleSets();
    EXPECT_EQ(set.SetList[2], QString::fromUtf8("[Ω Wände]=2"));
}

TEST(StyleStringList, Windows1252WritesWhatItCannotHoldAsAQuestionMark)
{
    // The emoji takes two UTF-16 units but gives a single question mark, so surrogate pairs have
    // to be handled as one character.
    EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("a€Ωb😀")), QByteArray("a\x80?b?"));
    EXPECT_EQ(DecodeWindows1252(QByteArray("\x8D\x9F", 2)), QString::fromUtf8("\u008D\u0178"));
}

TEST(StyleStringList, ReplacePointStyleTouchesOnlyThePointFieldOfStyleLines)
{
    TStyleStringList list;
    // The list covers a point field in the middle, one at the end of the line and none at all. The
    // -1 of the group line and those in other fields of D must stay.
    list.Lines = { "[G]=-1", "  A=5,-1,2", "  B=5,-1", "  C=5", "  D=-1,3,-1,-1" };
    list.ReplacePointStyle(-1, 12);
    EXPECT_EQ(list.Lines, QStringList({ "[G]=-1", "  A=5,12,2", "  B=5,12", "  C=5", "  D=-1,3,-1,-1" }));
}
