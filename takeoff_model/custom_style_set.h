#pragma once

#include "foundation/base_const.h"
#include "takeoff_model/style_source.h"
#include "takeoff_model/style_string_list.h"

#include <QString>

#include <functional>

namespace zorvex {

using TStyleMenuClick = std::function<void(int StyleIndex, TSender Sender)>;

// The fields of one style line as the selected-style properties read them.
struct TStyleLineFields {
    QString Name;
    TColor LineColor = 0;
    int PointStyle = 0;
    int LineStyle = 0;
    int LineWidth = 1;
    int FillStyle = 4;
    int StyleIndex = 0;
    QString PointText;
};

// The data side of the style-set component: the set in memory (SetList), its file, the selected and
// the default style, loading, saving, backup and restore, and looking styles up by number. Group
// and style numbers are kept apart: only style lines answer a style's number.
class TKroCustomStyleSet : public TKroStyleSource {
public:
    TKroCustomStyleSet();
    ~TKroCustomStyleSet() override;

    TStyleStringList SetList;
    QString StyleFile;
    bool ShareStyles = false;
    bool AllowWriting = false;

    // The default style line's fields (LoadDefaultStyle).
    int DefaultLineStyle = 0;
    int DefaultPointStyle = 0;
    QString DefaultPointText;
    TColor DefaultLineColor = 0;
    int DefaultLineWidth = 1;
    int DefaultFillStyle = 4;
    // List positions: of the default style line, and of the selected line.
    int DefaultStyleIndex = 1;
    int Selected = 0;
    // The selected line's name part, the two leading spaces included.
    QString StyleName;
    int StylePaletteWidth = 0;

    TStyleMenuClick OnStyleMenuClick;
    TNotifyEvent OnChangeStyleClick;
    // Every message of the component goes out here.
    TKroMessageDialogEvent OnMessage;

    // TKroStyleSource: the selected style.
    int StyleIndex() const override { return styleIndex_; }
    void SetStyleIndex(int Value) override;
    TColor LineColor() const override { return lineColor_; }
    int PointStyle() const override { return pointStyle_; }
    int LineStyle() const override { return lineStyle_; }
    int LineWidth() const override { return lineWidth_; }
    int FillStyle() const override { return fillStyle_; }
    QString PointText() const override { return pointText_; }

    // Loads StyleFile (the default set when it is not given or missing), drops foreign lines and
    // numbers the styles numbered 0. A file that cannot be read raises eStyleSetException and
    // leaves SetList as it was. Always true otherwise.
    bool LoadStyleSets();
    // Writes SetList to StyleFile. A shared file this user may not write is not written: SetList
    // follows the file again, the owner is told that the edits were not saved, and the result is
    // false. Without a StyleFile nothing is written and SetList stays. Errors go to OnMessage
    // ("Save Style Sets") and give false; without a handler they propagate.
    bool SaveStyleSets();
    // The per-user backup copy.
    static QString BackupFileName();
    void BackupStyleSets(TSender Sender);
    // Copies the backup over StyleFile and reloads SetList; true when SetList was reloaded.
    bool RestoreStyleSets(TSender Sender);

    QString GetPointText(int StyleIndex) const;
    // The largest number of the set, groups included; 0 for an empty set.
    int MaxIndex() const;
    // The number of a line: a group's number or a style's field 6; Position when missing or not a
    // number.
    static int GetStyleIndexOfLine(const QString& Line, int Position);
    // The fields of a style line with the reading defaults (PointStyle 0, LineWidth 1, FillStyle 4,
    // StyleIndex the position).
    static TStyleLineFields ParseStyleLine(const QString& Line, int Position);
    // The position of the first style line carrying Value; -1 when none does.
    int FindStyleLine(int Value) const;

    // What loading does after reading the file: drops foreign lines and numbers the styles
    // numbered 0 (from the third line on).
    void CleanAndRenumber();

    void LoadSelectedStyle();
    void LoadDefaultStyle();

protected:
    // Raises OnMessage; 0 without a handler.
    int message(const QString& Caption, const QString& Text, TMsgDlgType Type);
    // Reports an error through OnMessage, or rethrows it without a handler.
    void reportError(const QString& Caption, const Exception& Error);

private:
    int styleIndex_ = 0;
    TColor lineColor_ = 0;
    int pointStyle_ = 0;
    int lineStyle_ = 0;
    int lineWidth_ = 1;
    int fillStyle_ = 4;
    QString pointText_;
};

} // namespace zorvex
