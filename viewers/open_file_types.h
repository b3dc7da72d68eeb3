#pragma once

#include <QString>
#include <QStringList>

// The file types of the drawing open dialog: its filter text, the masks the file list takes from
// a type, and which files count as drawings.
namespace zorvex {

// The filter the control sets, "All" being entry 13.
extern const char* const ControlOpenFilter;
constexpr int ControlOpenFilterIndex = 13;
// The types offered when no filter is set.
QStringList DesignTimeOpenFilterEntries();

// The entries of a filter text of pairs Description|Mask|Description|Mask...: one entry
// Description + "(" + Mask + ")" per pair; a missing final mask reads as empty.
QStringList ParseOpenFilter(const QString& filter);

// The file list's masks for an entry: the text inside its parentheses (the last pair when the
// description has its own) followed by ";*.lnk", so shortcuts are always listed.
QString ListFilterOfEntry(const QString& entry);

// The extensions (".TIF", upper case, with the dot) of the entries' masks of the form "*.ext".
QStringList FilterExtensions(const QStringList& entries);

// Extensions of drawings whatever the filter: the ones of the original list, ".TIF" and ".CAL".
QStringList BuiltInDrawingExtensions();

// Whether a file is a drawing by its whole extension, compared without regard to case: one of
// the built-in ones or of `offered`. A name without extension never is.
bool IsDrawingFileName(const QString& fileName, const QStringList& offered);

// Files never previewed: shortcuts, internet shortcuts and programs.
bool IsNeverPreviewedFileName(const QString& fileName);

} // namespace zorvex
