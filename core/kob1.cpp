#include "core/kob1.h"

namespace KOB1 {

Preferences Prefs{};
std::array<TrayPosition, MaxTrayPos + 1> TrayGeometry{};
Integer CurPosition{};
Integer CurProbeHeight{};
Single CurX{};
Single CurY{};
QVariant XOffset{};
QVariant YOffset{};
QString AppDir{};
QString PrefsPath{};
QString LogPath{};
std::array<QString, 3> FluorimeterName{};
Integer AppMajor{};
Integer AppMinor{};
Integer AppRevision{};
QString NewFolderName{};
Integer LS50TimeoutCount{};
MethodRecord CurMethod{};
MethodRecord FileMethod{};
ColorTable ColorsBackup{};
Flag ColorsBackupPending{};
Flag ColorsFormActive{};
Flag FirstActivate{};
Flag MethodOpened{};
Flag MethodChanged{};
Flag MethodReadError{};
Flag NewMethodFlag{};
Flag ASSetupOpened{};
Flag ASSetupVisited{};
Flag ASSetupDone{};
Flag ASInitDone{};
Integer PageOffset{};
Double MinExWl{};
Double MaxEmWl{};
std::array<Integer, 16> ColorWl{};
std::array<QString, 16> ColorName{};
QVariant ChosenFileName{};
Integer CurrentSample{};
Integer PuresRead{};
Flag PuresPending{};
Flag SolventBlankPending{};
Flag BuildingDBs{};
Flag ResetPureNumber{};
QString LineEnd{};
ValidationDatabase ValidationDB{};
std::array<QVariant, MaxColors + 1> Readings{};
std::array<Single, MaxScanPoints + 1> ScanY{};
Integer NumScanPoints{};
Integer GridRow{};
Integer GridRows{};
Integer CurrentTube{};
Integer ErrFormResult{};
Single CurExWl{};
Single CurEmWl{};
Single CurExSl{};
Single CurEmSl{};
Flag ScanSetupPending{};
Flag ControlScanPending{};
Flag BlankScanPending{};
Flag BreakRequested{};
Flag PauseRequested{};
Flag TrendFromMain{};
Flag TrendShowCurrent{};
Flag HoldSampleNumber{};
QString RunEndMessage{};
std::array<Colour, 4> LimitColor{};
std::array<ColorRGB, 15> BandColor{};
std::array<Integer, MaxColors + 1> ErrColorMap{};
Single StepsPerUl{};
Single Increment{};
Integer SampleSteps{};
Integer BackFlowSteps{};
Integer AirSteps{};
Integer SelHeight{};
Integer GoToTube{};
QVariant SelKind{};
QVariant ChosenTrayFile{};
WaterCellRecord WaterCell{};
Flag CtlHistoryFullTold{};
Flag BlankHistoryFullTold{};

void ResetState()
{
    Prefs = Preferences{};
    TrayGeometry = std::array<TrayPosition, MaxTrayPos + 1>{};
    CurPosition = Integer{};
    CurProbeHeight = Integer{};
    CurX = Single{};
    CurY = Single{};
    XOffset = QVariant{};
    YOffset = QVariant{};
    AppDir = QString{};
    PrefsPath = QString{};
    LogPath = QString{};
    FluorimeterName = std::array<QString, 3>{};
    AppMajor = Integer{};
    AppMinor = Integer{};
    AppRevision = Integer{};
    NewFolderName = QString{};
    LS50TimeoutCount = Integer{};
    CurMethod = MethodRecord{};
    FileMethod = MethodRecord{};
    ColorsBackup = ColorTable{};
    ColorsBackupPending = Flag{};
    ColorsFormActive = Flag{};
    FirstActivate = Flag{};
    MethodOpened = Flag{};
    MethodChanged = Flag{};
    MethodReadError = Flag{};
    NewMethodFlag = Flag{};
    ASSetupOpened = Flag{};
    ASSetupVisited = Flag{};
    ASSetupDone = Flag{};
    ASInitDone = Flag{};
    PageOffset = Integer{};
    MinExWl = Double{};
    MaxEmWl = Double{};
    ColorWl = std::array<Integer, 16>{};
    ColorName = std::array<QString, 16>{};
    ChosenFileName = QVariant{};
    CurrentSample = Integer{};
    PuresRead = Integer{};
    PuresPending = Flag{};
    SolventBlankPending = Flag{};
    BuildingDBs = Flag{};
    ResetPureNumber = Flag{};
    LineEnd = QString{};
    ValidationDB = ValidationDatabase{};
    Readings = std::array<QVariant, MaxColors + 1>{};
    ScanY = std::array<Single, MaxScanPoints + 1>{};
    NumScanPoints = Integer{};
    GridRow = Integer{};
    GridRows = Integer{};
    CurrentTube = Integer{};
    ErrFormResult = Integer{};
    CurExWl = Single{};
    CurEmWl = Single{};
    CurExSl = Single{};
    CurEmSl = Single{};
    ScanSetupPending = Flag{};
    ControlScanPending = Flag{};
    BlankScanPending = Flag{};
    BreakRequested = Flag{};
    PauseRequested = Flag{};
    TrendFromMain = Flag{};
    TrendShowCurrent = Flag{};
    HoldSampleNumber = Flag{};
    RunEndMessage = QString{};
    LimitColor = std::array<Colour, 4>{};
    BandColor = std::array<ColorRGB, 15>{};
    ErrColorMap = std::array<Integer, MaxColors + 1>{};
    StepsPerUl = Single{};
    Increment = Single{};
    SampleSteps = Integer{};
    BackFlowSteps = Integer{};
    AirSteps = Integer{};
    SelHeight = Integer{};
    GoToTube = Integer{};
    SelKind = QVariant{};
    ChosenTrayFile = QVariant{};
    WaterCell = WaterCellRecord{};
    CtlHistoryFullTold = Flag{};
    BlankHistoryFullTold = Flag{};
}

QString TrimText(QString& text)
{
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    text.remove(0, start);
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString NextTabField(QString& line)
{
    const int p = line.indexOf(QLatin1Char('\t'));
    if (p < 0)
        return line;
    const QString field = line.left(p);
    line.remove(0, p + 1);
    return field;
}

}  // namespace KOB1
