#pragma once

// The one table of the control's dual interface. Each row: vtable position, dispatch id, kind
// (Method, PropGet, PropPut), vtable name, automation name, [result type,] the form operation,
// then the parameters P(type, direction, name). R rows have a result (the trailing [out, retval]
// parameter of the vtable method), V rows none. The vtable class, the dispatch descriptors and
// Invoke are all expanded from this table, so they cannot disagree.
//
// In the operation, f is the control form; S() turns a BSTR into text and B() a VARIANT_BOOL into
// a Boolean.
#define ZX_IIZORVEX_MEMBERS(R, V, P)                                                                                 \
    R(1, 203, Method, digitize_Area, "digitize_Area", I4, (f.digitize_Area(*Area)), P(R8, InOut, Area))             \
    R(2, 204, Method, digitize_ContLen, "digitize_ContLen", I4, (f.digitize_ContLen(*Length)), P(R8, InOut, Length)) \
    R(3, 205, Method, digitize_Count, "digitize_Count", I4, (f.digitize_Count(*Count)), P(R8, InOut, Count))         \
    R(4, 206, Method, digitize_OpenDwgFile, "digitize_OpenDwgFile", BOOL, (f.digitize_OpenDwgFile()))                \
    R(5, 207, Method, digitize_BrowseDwgFile, "digitize_BrowseDwgFile", BOOL, (f.digitize_BrowseDwgFile()))          \
    R(6, 210, Method, digitize_OpenRefFile, "digitize_OpenRefFile", BOOL, (f.digitize_OpenRefFile()))                \
    R(7, 211, Method, digitize_BrowseRefFile, "digitize_BrowseRefFile", BOOL, (f.digitize_BrowseRefFile()))          \
    R(8, 212, Method, digitize_Print, "digitize_Print", I4, (f.digitize_Print()))                                    \
    R(9, 213, Method, digitize_Scale, "digitize_Scale", I4, (f.digitize_Scale()))                                    \
    R(10, 214, Method, digitize_SecLen, "digitize_SecLen", I4, (f.digitize_SecLen(*Length)), P(R8, InOut, Length))   \
    R(11, 215, Method, digitize_Setup, "digitize_Setup", I4, (f.digitize_Setup()))                                   \
    R(12, 216, Method, digitize_Test, "digitize_Test", BOOL, (f.digitize_Test()))                                    \
    R(13, 217, Method, digitize_ChangeScale, "digitize_ChangeScale", R8,                                             \
        (f.digitize_ChangeScale(iUnits, S(sScale), S(sScaleY), fFactor, fFactorY)), P(I4, In, iUnits),               \
        P(BSTR, In, sScale), P(BSTR, In, sScaleY), P(R8, In, fFactor), P(R8, In, fFactorY))                          \
    V(14, 226, Method, Append, "Append", (f.Append(S(SRC), S(DwgData))), P(BSTR, In, SRC), P(BSTR, In, DwgData))     \
    V(15, 227, Method, Clear, "Clear", (f.Clear(false)))                                                             \
    V(16, 228, Method, CopyImage, "CopyImage", (f.CopyImage(ImageIndex)), P(I4, In, ImageIndex))                     \
    V(17, 231, Method, Load, "Load", (f.Load(S(DwgData))), P(BSTR, In, DwgData))                                     \
    V(18, 240, Method, Print_Append, "Print_Append", (f.Print_Append(S(DwgData))), P(BSTR, In, DwgData))             \
    V(19, 241, Method, Print_Initiate, "Print_Initiate", (f.Print_Initiate()))                                       \
    V(20, 242, Method, Print_Setup, "Print_Setup", (f.Print_Setup()))                                                \
    V(21, 246, Method, digitize_ChangeStyle, "digitize_ChangeStyle", (f.digitize_ChangeStyle(*Style)),               \
        P(I4, InOut, Style))                                                                                         \
    R(22, 252, Method, IsSameDrawingType, "IsSameDrawingType", BOOL, (f.IsSameDrawingType(*OldType)),                \
        P(I4, InOut, OldType))                                                                                       \
    R(23, 254, Method, IsZorvexCell, "IsZorvexCell", BOOL,                                                           \
        (isZorvexCell(f, DwgData, DrawingNo, CellScale, FactorString, CellType, NewCell)), P(BSTR, In, DwgData),     \
        P(I4, InOut, DrawingNo), P(BSTR, InOut, CellScale), P(BSTR, InOut, FactorString), P(BSTR, InOut, CellType),  \
        P(BOOL, InOut, NewCell))                                                                                     \
    R(24, 257, Method, ReplaceDrawing, "ReplaceDrawing", BOOL, (f.ReplaceDrawing()))                                 \
    R(25, 258, Method, digitize_SelectDrawing, "digitize_SelectDrawing", BOOL, (f.digitize_SelectDrawing(*Drawing)), \
        P(I4, InOut, Drawing))                                                                                       \
    V(26, 262, Method, digitize_HelpAbout, "digitize_HelpAbout", (f.digitize_HelpAbout()))                           \
    V(27, 263, Method, digitize_setVersion, "digitize_setVersion", (f.digitize_setVersion(S(Version), B(Use_XLAM))), \
        P(BSTR, In, Version), P(BOOL, In, Use_XLAM))                                                                 \
    R(28, 264, PropGet, get_AppFile, "AppFile", BSTR, (f.AppFile()))                                                 \
    V(29, 264, PropPut, put_AppFile, "AppFile", (f.SetAppFile(S(Value))), P(BSTR, In, Value))                        \
    R(30, 265, PropGet, get_HelpFile, "HelpFile", BSTR, (f.HelpFile()))                                              \
    V(31, 265, PropPut, put_HelpFile, "HelpFile", (f.SetHelpFile(S(Value))), P(BSTR, In, Value))                     \
    R(32, 266, PropGet, get_InstallPath, "InstallPath", BSTR, (f.InstallPath()))                                     \
    V(33, 266, PropPut, put_InstallPath, "InstallPath", (f.SetInstallPath(S(Value))), P(BSTR, In, Value))            \
    R(34, 291, PropGet, get_CellType, "CellType", BSTR, (f.CellType()))                                              \
    R(35, 290, PropGet, get_CellScale, "CellScale", BSTR, (f.CellScale()))                                           \
    R(36, 220, PropGet, get_LineColor, "LineColor", COLOR, (f.LineColor()))                                          \
    R(37, 219, PropGet, get_Factor, "Factor", R8, (f.Factor()))                                                      \
    R(38, 209, PropGet, get_DrawingData, "DrawingData", BSTR, (f.DrawingData()))                                     \
    V(39, 209, PropPut, put_DrawingData, "DrawingData", (f.SetDrawingData(S(Value))), P(BSTR, In, Value))            \
    R(40, 201, PropGet, get_SRC, "SRC", BSTR, (f.SRC()))                                                             \
    V(41, 201, PropPut, put_SRC, "SRC", (f.SetSRC(S(Value))), P(BSTR, In, Value))                                    \
    R(42, 202, Method, digitize_ManageDrawings, "digitize_ManageDrawings", BOOL,                                     \
        (f.digitize_ManageDrawings(B(NewCell))), P(BOOL, In, NewCell))                                               \
    R(43, 218, PropGet, get_VisibleDrawingIndex, "VisibleDrawingIndex", I4, (f.VisibleDrawingIndex()))               \
    V(44, 218, PropPut, put_VisibleDrawingIndex, "VisibleDrawingIndex", (f.SetVisibleDrawingIndex(Value)),           \
        P(I4, In, Value))                                                                                            \
    R(45, 223, PropGet, get_PathData, "PathData", BSTR, (f.PathData()))                                              \
    V(46, 223, PropPut, put_PathData, "PathData", (f.SetPathData(S(Value))), P(BSTR, In, Value))                     \
    R(47, 224, PropGet, get_DrawingInfo, "DrawingInfo", BSTR, (f.getDrawingInfo(DrawingNo)), P(I4, In, DrawingNo))   \
    V(48, 224, PropPut, put_DrawingInfo, "DrawingInfo", (f.setDrawingInfo(DrawingNo, S(Value))),                     \
        P(I4, In, DrawingNo), P(BSTR, In, Value))                                                                    \
    R(49, 225, PropGet, get_DrawingCount, "DrawingCount", I4, (f.DrawingCount()))                                    \
    R(50, 230, PropGet, get_ManagerDrawingInfo, "ManagerDrawingInfo", BSTR, (f.getManagerDrawingInfo(DrawingNo)),    \
        P(I4, In, DrawingNo))                                                                                        \
    V(51, 230, PropPut, put_ManagerDrawingInfo, "ManagerDrawingInfo", (f.setManagerDrawingInfo(DrawingNo, S(Value))), \
        P(I4, In, DrawingNo), P(BSTR, In, Value))                                                                    \
    R(52, 232, PropGet, get_ManagerDrawingCount, "ManagerDrawingCount", I4, (f.ManagerDrawingCount()))               \
    V(53, 233, Method, Manager_Initiate, "Manager_Initiate", (f.Manager_Initiate()))                                 \
    V(54, 234, Method, Manager_Terminate, "Manager_Terminate", (f.Manager_Terminate()))                              \
    R(55, 235, PropGet, get_ManagerPathData, "ManagerPathData", BSTR, (f.managerPathData()))                         \
    V(56, 235, PropPut, put_ManagerPathData, "ManagerPathData", (f.SetmanagerPathData(S(Value))), P(BSTR, In, Value)) \
    V(57, 236, Method, ApplyDefaults, "ApplyDefaults", (f.ApplyDefaults()))                                          \
    R(58, 237, PropGet, get_DefaultData, "DefaultData", BSTR, (f.DefaultData()))                                     \
    V(59, 237, PropPut, put_DefaultData, "DefaultData", (f.SetDefaultData(S(Value))), P(BSTR, In, Value))            \
    R(60, 238, PropGet, get_VisibleDescription, "VisibleDescription", BSTR, (f.Get_VisibleDescription(Index)),       \
        P(I4, In, Index))                                                                                            \
    R(61, 239, PropGet, get_VisibleDrawingName, "VisibleDrawingName", BSTR, (f.Get_VisibleDrawingName(Index)),       \
        P(I4, In, Index))                                                                                            \
    R(62, 243, PropGet, get_VisibleFullDrawingName, "VisibleFullDrawingName", BSTR,                                  \
        (f.Get_VisibleFullDrawingName(Index)), P(I4, In, Index))                                                     \
    R(63, 245, PropGet, get_CellStyle, "CellStyle", I4, (f.Get_CurrentCellStyle()))                                  \
    R(64, 247, PropGet, get_NewCell, "NewCell", BOOL, (f.NewCell()))                                                 \
    R(65, 221, PropGet, get_ShowHints, "ShowHints", BOOL, (f.ShowHints()))                                           \
    V(66, 221, PropPut, put_ShowHints, "ShowHints", (f.SetShowHints(B(Value))), P(BOOL, In, Value))                  \
    R(67, 222, PropGet, get_DefaultHeader, "DefaultHeader", BSTR, (f.DefaultHeader()))                               \
    V(68, 222, PropPut, put_DefaultHeader, "DefaultHeader", (f.SetDefaultHeader(S(Value))), P(BSTR, In, Value))      \
    R(69, 208, PropGet, get_Hidden, "Hidden", BOOL, (f.Get_Hidden(DrawingNo)), P(I4, In, DrawingNo))                 \
    R(70, 248, PropGet, get_FastMode, "FastMode", BOOL, (f.FastMode()))                                              \
    R(71, 249, PropGet, get_VisibleDrawingCount, "VisibleDrawingCount", I4, (f.VisibleDrawingCount()))               \
    R(72, 250, PropGet, get_UpdateRequired, "UpdateRequired", BOOL, (f.UpdateRequired()))                            \
    R(73, 251, PropGet, get_AbsoluteDrawingIndex, "AbsoluteDrawingIndex", I4, (f.AbsoluteDrawingIndex()))            \
    R(74, 253, PropGet, get_DrawingListItemChange, "DrawingListItemChange", BOOL, (f.DrawingListItemChange()))       \
    V(75, 256, Method, NewProject, "NewProject", (f.NewProject()))                                                   \
    R(76, 259, PropGet, get_Units, "Units", I4, (f.Units()))                                                         \
    V(77, 260, Method, ClearCells, "ClearCells", (f.ClearCells()))                                                   \
    R(78, 261, PropGet, get_AbsoluteFullDrawingName, "AbsoluteFullDrawingName", BSTR,                                \
        (f.Get_AbsoluteFullDrawingName(Index)), P(I4, In, Index))                                                    \
    R(79, 267, PropGet, get_Factory, "Factory", R8, (f.FactorY()))                                                   \
    R(80, 268, PropGet, get_Scale, "Scale", BSTR, (f.Scale()))                                                       \
    R(81, 269, PropGet, get_ScaleY, "ScaleY", BSTR, (f.ScaleY()))                                                    \
    V(82, 270, Method, CellsLoaded, "CellsLoaded", (f.CellsLoaded()))                                                \
    R(83, 271, PropGet, get_FactorString, "FactorString", BSTR, (f.FactorString()))                                  \
    R(84, 272, PropGet, get_LastTakeoffInfo, "LastTakeoffInfo", BSTR, (f.LastTakeoffInfo()))                         \
    V(85, 272, PropPut, put_LastTakeoffInfo, "LastTakeoffInfo", (f.SetLastTakeoffInfo(S(Value))), P(BSTR, In, Value)) \
    R(86, 244, PropGet, get_ExcelVersion, "ExcelVersion", I4, (f.ExcelVersion()))                                    \
    V(87, 244, PropPut, put_ExcelVersion, "ExcelVersion", (f.SetExcelVersion(Value)), P(I4, In, Value))              \
    R(88, 273, PropGet, get_AutomaticConversion, "AutomaticConversion", BOOL, (f.AutomaticConversion()))             \
    R(89, 274, PropGet, get_IsSameScaleType, "IsSameScaleType", BOOL, (f.IsSameScaleType(*OldType)),                 \
        P(I4, InOut, OldType))                                                                                       \
    V(90, 275, PropPut, put_WebShell, "WebShell", (f.ShellToWeb(Value)), P(I4, In, Value))                           \
    R(91, 276, PropGet, get_XRefSearchPaths, "XRefSearchPaths", BSTR, (f.getXRefSearchPaths(DrawingNo)),             \
        P(I4, In, DrawingNo))                                                                                        \
    V(92, 276, PropPut, put_XRefSearchPaths, "XRefSearchPaths", (f.setXRefSearchPaths(DrawingNo, S(Value))),         \
        P(I4, In, DrawingNo), P(BSTR, In, Value))                                                                    \
    V(93, 277, Method, ResetTabletAction, "ResetTabletAction", (f.ResetTabletAction()))                              \
    V(94, 278, Method, AddSelectedCell, "AddSelectedCell", (f.AddSelectedCell(S(SRC))), P(BSTR, In, SRC))
