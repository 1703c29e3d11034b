/*
 * Implements the conversions as pairs of opposite functions and defines their program-wide
 * instances, which hold nothing but their constant settings.
 */
#include "core/ValueConversion.h"

#include "core/MathTables.h"

float CReciprocalConversion::Apply(float x) const { return 1.0f / x; }
float CReciprocalConversion::Unapply(float x) const { return 1.0f / x; }

float CSquareConversion::Apply(float x) const { return x * x; }
// The square loses the sign, so a stored -3 shows 9 and comes back as about 3.
float CSquareConversion::Unapply(float x) const { return TableSqrt(x); }

// Each direction borrows the other one of the inner square: a stored 9 shows about 3, and an
// entered 3 is stored as 9.
float CInverseConversion::Apply(float x) const { return m_Inner.Unapply(x); }
float CInverseConversion::Unapply(float x) const { return m_Inner.Apply(x); }

float CScaleConversion::Apply(float x) const { return x * m_Factor; }
float CScaleConversion::Unapply(float x) const { return x / m_Factor; }

// Offsets wrap rather than overflow at the ends of the range.
int32_t CIntOffsetConversion::Apply(int32_t x) const {
  return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(m_Offset));
}
int32_t CIntOffsetConversion::Unapply(int32_t x) const {
  // Unsigned subtraction undoes the wrap too: with offset 1, INT32_MAX shows as INT32_MIN and
  // returns unchanged.
  return static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(m_Offset));
}

const CScaleConversion DegreesConversion(57.29578f);
const CScaleConversion PercentConversion(100.0f);
const CScaleConversion ThousandfoldConversion(1000.0f);
const CIntOffsetConversion OneBasedConversion(1);
const CReciprocalConversion ReciprocalConversion;
const CSquareConversion SquareConversion;
const CInverseConversion SquareRootConversion;
