#pragma once

#include "viewers/pdf_entity.h"

#include <cstdint>

// The path recorder of the content parser: it draws nothing and only collects the points of the
// path being built, already in device pixels.
namespace zorvex {

class TPDFParsePicasso {
public:
    void BeginPath() { NullPath(); }
    void NullPath()
    {
        FPath.clear();
        lastMove_ = 0;
    }
    void MoveTo(double X, double Y)
    {
        lastMove_ = FPath.size();
        FPath.push_back({ { X, Y }, ept_Move });
    }
    void AddLineToPath(double X, double Y) { FPath.push_back({ { X, Y }, ept_Line }); }
    void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY)
    {
        FPath.push_back({ { CtAX, CtAY }, ept_Curve2 });
        FPath.push_back({ { CtBX, CtBY }, ept_Curve3 });
        FPath.push_back({ { EndX, EndY }, ept_Curve4 });
    }
    // Closes the subpath back to its move (the first point when there is none), unless the path
    // already ends there.
    void ClosePath();

    void SetLineWidth(double Value) { FLineWidth = Value; }
    void SetStrokeColor(TColor Color) { FLineColor = Color; }
    void SetStrokeColor(int Red, int Green, int Blue) { FLineColor = TColor(Red + 256 * Green + 65536 * Blue); }
    void SetFillMode(std::uint8_t Mode) { FFillMode = Mode; }
    void SetBlendMode(std::uint8_t Mode) { FBlendMode = Mode; }
    void SetClippingPath(std::uint8_t FillMode);
    int GetCurrentClipRegion() const { return FLastClipRegion; }
    void SetClippingRegion(int Region) { FLastClipRegion = Region; }

    TKroObjPointArray FPath;
    double FLineWidth = 0;
    TColor FLineColor = 0;
    int FPathCombineMode = 0;
    double FPageHeight = 0;
    int FLastClipRegion = 0;
    int FModel = 2;
    std::uint8_t FBlendMode = 0;
    bool FIsClippingPath = false;
    bool FNeedClipRegion = false;
    std::uint8_t FFillMode = 0;
    bool FConverter = false;

private:
    std::size_t lastMove_ = 0; // where the open subpath starts, so closing needs no search
};

} // namespace zorvex
