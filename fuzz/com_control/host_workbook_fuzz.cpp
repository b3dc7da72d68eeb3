// Arbitrary bytes as a host workbook: a clear error or a workbook that writes and reads back the same,
// whose cells and project lines read without harm.
#include "com_control/host/host_workbook.h"

#include "platform/core/exception.h"

#include <cstdint>
#include <cstdlib>

using namespace zorvex;
using namespace zorvex::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TZorvexWorkbook book;
    try {
        book = TZorvexWorkbook::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        return 0;
    }
    const TZorvexWorkbook back = TZorvexWorkbook::fromBytes(book.toBytes());
    if (back.Project != book.Project || back.Cells.size() != book.Cells.size())
        std::abort();
    for (const auto& [ref, cell] : book.Cells) {
        const auto found = back.Cells.find(ref);
        if (found == back.Cells.end() || found->second.Text != cell.Text || found->second.Kind != cell.Kind)
            std::abort();
        // What the demo window shows of a cell, read from its text.
        if (cell.quantityText().isEmpty())
            std::abort();
    }
    // The folders and drawings the demo looks a drawing up in.
    QStringList paths;
    QStringList drawings;
    TZorvexWorkbook::projectLines(book.Project, paths, drawings);
    return 0;
}
