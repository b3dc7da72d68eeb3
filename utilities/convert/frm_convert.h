#pragma once

#include "utilities/convert/converter_runner.h"
#include "utilities/framework/util_base.h"

#include <functional>
#include <memory>

namespace zorvex {

// convert: turns every CPC file (.cpc, .cpi) of a folder into a TIFF file by running the outside
// converter once per file and waiting for it.
class TfrmConvert : public TfrmUtil_Base {
    Q_OBJECT
public:
    explicit TfrmConvert(QWidget* parent = nullptr);
    ~TfrmConvert() override;

    // The runner a run uses; the process runner with the "Converter Command" setting unless
    // replaced (tests).
    std::function<std::unique_ptr<ConverterRunner>()> RunnerFactory;

    // The output folder text of the converter's arguments: empty when source and target are the
    // same folder, else the target folder with a trailing separator.
    QString OutputFolderText() const;
    // The converter's arguments for one source file.
    static QStringList ConverterArguments(const QString& outputFolder, const QString& sourceName);
    // The converter command set in "CPC Conversion", "Converter Command".
    QString ConverterCommand() const;

    void SourceFileChosen(const QString& FileName) override;
    void DoIt() override;

private:
    void ConvertFiles();
    // One file; false ends the run, with cancelled set.
    bool convertFile(int index, const QString& outputFolder, bool& cancelled);
    std::unique_ptr<ConverterRunner> makeRunner() const;
};

} // namespace zorvex
