// Conversions between a property's stored value and the value shown to the user
// (radians and degrees, fractions and percent, zero- and one-based). A descriptor keeps a
// pointer to one of the program-wide instances below: it calls Apply before showing a
// value and Unapply on what the user entered.
#pragma once

#include <cstdint>

class CValueConversion {
 public:
  virtual ~CValueConversion() = default;
  virtual float Apply(float stored) const = 0;
  virtual float Unapply(float shown) const = 0;
};

class CIntValueConversion {
 public:
  virtual ~CIntValueConversion() = default;
  virtual int32_t Apply(int32_t stored) const = 0;
  virtual int32_t Unapply(int32_t shown) const = 0;
};

class CReciprocalConversion : public CValueConversion {
 public:
  float Apply(float x) const override;
  float Unapply(float x) const override;
};

class CSquareConversion : public CValueConversion {
 public:
  float Apply(float x) const override;
  float Unapply(float x) const override;  // the table square root
};

// The square conversion turned around: shows the square root of the stored value.
class CInverseConversion : public CValueConversion {
 public:
  float Apply(float x) const override;
  float Unapply(float x) const override;

 private:
  CSquareConversion m_Inner;
};

class CScaleConversion : public CValueConversion {
 public:
  explicit CScaleConversion(float factor) : m_Factor(factor) {}
  float Apply(float x) const override;
  float Unapply(float x) const override;
  float GetFactor() const { return m_Factor; }

 private:
  float m_Factor;
};

class CIntOffsetConversion : public CIntValueConversion {
 public:
  explicit CIntOffsetConversion(int32_t offset) : m_Offset(offset) {}
  int32_t Apply(int32_t x) const override;
  int32_t Unapply(int32_t x) const override;

 private:
  int32_t m_Offset;
};

// Radians shown as degrees ("degrees", "degrees/s", "degrees/s/s").
extern const CScaleConversion DegreesConversion;
extern const CScaleConversion PercentConversion;
extern const CScaleConversion ThousandfoldConversion;
// Stored from 0, shown from 1.
extern const CIntOffsetConversion OneBasedConversion;
extern const CReciprocalConversion ReciprocalConversion;
extern const CSquareConversion SquareConversion;
extern const CInverseConversion SquareRootConversion;
