/*
 * Hands the control's digitizing, scale, settings, drawing and print calls to one owned interface
 * object, and reaches the takeoff window and open dialog through it. The constructor registers the
 * factories before creating that object, then connects the dialog's already-opened test to
 * IsAlreadyOpened. Settings stay in the inherited fields until ApplySettings copies them to the
 * interface; Digitize_Setup does this first and copies them back only on result 1.
 */
#pragma once

#include "com_control/zorvex_digitizer.h"

#include <memory>

namespace zorvex {

class TKroAdvDigitizer_InterfaceOSM;

// The control's digitizer over the on-screen digitizer interface and its multi-drawing takeoff
// window: the engine is the window's, and the window's commands run there.
class TZorvexWindowDigitizer : public TZorvexDigitizer {
public:
    TZorvexWindowDigitizer();
    // Defined in the source file, because unique_ptr needs the complete interface type to delete
    // it and this header only declares it.
    ~TZorvexWindowDigitizer() override;

    TKroAdvDigitizer_InterfaceOSM& Interface() { return *interface_; }
    // Falls back to the base class's engine while the interface has no window.
    TKroAdvDrawListOS& Engine() override;
    void SetWindowSettings(const QString& IniFile, const QString& Section, const QString& HelpFile) override;
    void SetTitleDialogHandler(std::function<void(int& Result)> Handler) override;
    void SetMessageHandler(TKroMessageDialogEvent Handler) override;
    void ApplySettings() override;

    void SetUnits(int Value) override;
    void SetScale(const QString& Value) override;
    void SetScaleY(const QString& Value) override;
    void SetFactor(double Value) override;
    void SetFactorY(double Value) override;
    void SetScaleSkew(double Value) override;
    void SetDualScale(bool Value) override;

    int Digitize_Count(double& Count) override;
    int Digitize_SecLength(double& Length) override;
    int Digitize_ContLength(double& Length) override;
    int Digitize_Area(double& Area) override;
    int Digitize_Scale_N(int& Units, QString& Scale, double& Factor, double& Skew) override;
    double Digitize_ChangeScale() override;
    int Digitize_Setup() override;
    bool Digitize_OpenDrawingFile(const QString& FileName, int Page) override;
    // The interface takes the two flags in the opposite order, and as both are bool the compiler
    // would not notice a mix-up.
    int BrowseDrawingFile(QString& FileName, int& Page, bool DrawingManager, bool SingleDrawing) override;
    void SetFileNamePaged(const QString& FileName, int Page) override;
    int IsAlreadyOpened(const QString& FileName, int Page) override;
    TZorvexOpenDialogFacts OpenDialogFacts() override;
    int digitize_SelectDrawing(int Drawing) override;
    // Units, scale, factor and skew are written back to Request only on results 1 and 4.
    int RunScaleDialog(TZorvexScaleRequest& Request) override;
    bool IsSameDrawingType(int& OldType) override;
    bool ReplaceDrawing() override;
    bool DrawingListItemChange() override;
    void PurgeCache() override;
    int GetShortCut(const QString& Name) override;
    // Null unless the window is the multi-drawing one and has an open dialog.
    std::unique_ptr<TKroDwgMgrViewerSeam> MakeManagerViewer() override;
    void ResizeTIF(double& Multiplier) override;
    bool Digitize_RotateDrawingFile(const QString& FileName, int Page) override;
    bool DrawingLoaded() override;
    // Also true when there was nothing to load: no window, no file name or no such file. Use
    // DrawingLoaded to learn whether a drawing is present.
    bool LoadCurrentDrawing() override;
    void PrintInitiate() override;
    void PrintSetup() override;
    void PrintAppend(const QString& Buffer, const QString& Cell) override;
    void PrintTerminate() override;
    int Digitize_Print() override;

    // Registers the window and its dialogs as the interface's, once per process.
    static void RegisterFactories();

private:
    // The settings a setup run changed, back from the interface.
    void takeSettings();

    std::unique_ptr<TKroAdvDigitizer_InterfaceOSM> interface_;
};

} // namespace zorvex
