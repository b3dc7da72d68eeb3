#pragma once

#include <QByteArray>
#include <QString>

// Building blocks of every comma-separated record reader of the system.
namespace zorvex {

// The text before the first Delimiter (one character); S keeps what follows it.
// Without the delimiter the whole of S is the token and S is emptied.
QString GetToken(QString& S, const QString& Delimiter);
QString GetCommaToken(QString& S);
QString GetEqualsToken(QString& S);
QString GetTabToken(QString& S);
QString GetBarToken(QString& S);
QString GetDotToken(QString& S);

// The text before the last Delimiter; S keeps at most 999 characters after it.
// Without the delimiter the whole of S is returned and S is emptied.
QString SplitAtLastDelimiter(QString& S, const QString& Delimiter);
QString SplitAtLastComma(QString& S);

// A drawing key "file,page,pathindex=rest"; the file name may hold commas.
// Page defaults to 0 and PathIndex to -1 when they do not read as integers.
void ParseDrawingKey(const QString& Key, QString& FileName, QString& Rest, int& Page, int& PathIndex);

// S without one trailing CR LF pair.
QString TrimTrailingCRLF(const QString& S);

// The file a separately stored page lives in: "C:\d\plan.pdf", 3 gives "C:\d\plan - Page 3.pdf".
QString PageFileName(const QString& FileName, int Page);

// Value with Digits significant digits, written with "." (it is stored in cell-info strings).
// Digits below 1 is a programming error and throws.
QString FormatSignificant(long double Value, int Digits);

// Plain first-occurrence tag extraction from 8-bit XML-like replies; empty when either tag is
// missing or the closing tag comes first.
QByteArray ExtractXmlTag(const QByteArray& Tag, const QByteArray& Text);
QString ExtractXmlTag(const QString& Tag, const QString& Text);
// The text after the first closing tag, to the end; empty when there is none.
QByteArray TextAfterTag(const QByteArray& Tag, const QByteArray& Text);

} // namespace zorvex
