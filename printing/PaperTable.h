// The paper types of the preview: the platform paper code and size of each.
#pragma once

#include <string>

#include "printing/PreviewUnits.h"

enum PaperKind : int {
  pLetter,
  pLetterSmall,
  pTabloid,
  pLedger,
  pLegal,
  pStatement,
  pExecutive,
  pA3,
  pA4,
  pA4Small,
  pA5,
  pB4,
  pB5,
  pFolio,
  pQuatro,
  p10x14,
  p11x17,
  pNote,
  pEnv9,
  pEnv10,
  pEnv11,
  pEnv12,
  pEnv14,
  pCSheet,
  pDSheet,
  pESheet,
  pEnvDL,
  pEnvC5,
  pEnvC3,
  pEnvC4,
  pEnvC6,
  pEnvC65,
  pEnvB4,
  pEnvB5,
  pEnvB6,
  pEnvItaly,
  pEnvMonarch,
  pEnvPersonal,
  pFanfoldUSStd,
  pFanfoldGermanStd,
  pFanfoldGermanLegal,
  pB4ISO,
  pJapanesePostcard,
  p9x11,
  p10x11,
  p15x11,
  pEnvInvite,
  pLetterExtra,
  pLegalExtra,
  pTabloidExtra,
  pA4Extra,
  pLetterTransverse,
  pA4Transverse,
  pLetterExtraTransverse,
  pAPlus,
  pBPlus,
  pLetterPlus,
  pA4Plus,
  pA5Transverse,
  pB5Transverse,
  pA3Extra,
  pA5Extra,
  pB5Extra,
  pA2,
  pA3Transverse,
  pA3ExtraTransverse,
  pCustom
};

inline constexpr int kPaperTypeCount = pCustom + 1;

enum PrinterOrientation : int { poPortrait = 0, poLandscape = 1 };

struct PaperDimensions {
  int Code;    // platform paper code
  int Width;   // portrait width in Units
  int Height;  // portrait height in Units
  MeasureUnit Units;
};

// The row of a paper type; pCustom (and anything out of range) gives 256, 0 x 0.
const PaperDimensions& PaperSizeOf(PaperKind type);

// The type whose platform code is `code`, pCustom when none has it.
PaperKind PaperTypeOfCode(int code);

// The first type whose size in whole millimetres equals (width, height) given
// in `units` (portrait order; the caller swaps for landscape), else pCustom.
PaperKind FindPaperType(int width, int height, MeasureUnit units, int dpi);

// A size in whole millimetres: converted to 0.01 mm, divided by 100, rounded.
int WholeMillimetres(int value, MeasureUnit units, int dpi);
