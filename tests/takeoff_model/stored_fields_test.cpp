#include "takeoff_model/stored_fields.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace zorvex;

// Fields of every length, so that commas fall before, on and after each group of characters the
// reader takes at a time, and lines that end in a comma or without one.
TEST(StoredFields, ReaderTakesEveryFieldAsSplitGivesIt)
{
    const QString lines[] = {
        QString(),
        QStringLiteral("one"),
        QStringLiteral("a,b"),
        QStringLiteral(",,"),
        QStringLiteral("1234567,12345678,123456789,,x"),
        QStringLiteral("123456789012345,1234567890123456,12345678901234567,"),
        QStringLiteral("F1=1003.005,2822.13,1999.25,2562.75,255,3,0,0,4,0,1/8\",96,2,RFU,,,0.7500,,,,,,0,,0,0,-1"),
        QString(40, u'x') + u',' + QString(9, u'y'),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        stored::FieldReader reader(line);
        const QStringList expected = line.isEmpty() ? QStringList() : line.split(u',');
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // A line ending in a comma has nothing after it: the reader ends there.
            if (i == expected.size() - 1 && expected[i].isEmpty() && i > 0) {
                EXPECT_TRUE(reader.atEnd());
                break;
            }
            QStringView field;
            EXPECT_TRUE(reader.next(field));
            EXPECT_EQ(field.toString(), expected[i]) << i;
        }
        EXPECT_TRUE(reader.atEnd());
        QStringView past;
        EXPECT_FALSE(reader.next(past));
        EXPECT_TRUE(past.isEmpty());
    }
}
