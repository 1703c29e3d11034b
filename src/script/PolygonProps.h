// Props whose shape is a polygon placed at the prop's position: click areas, filled shapes,
// one-sided platforms and the reactive platforms that run statements for the character.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "script/Prop.h"
#include "vector/Polygon2D.h"

class CStatement;

class CPropPolygon : public CProp {
  DECLARE_CLASS_INFO(CPropPolygon, CProp)
 public:
  CPropPolygon();
  ~CPropPolygon() override;

  void Update(float seconds) override;
  void DrawEditorIcon() override;
  bool HitTestRect(const CRect& rect) override;
  bool HitTestPoint(const CIntPair& point) override;
  Polygon2D* GetPolygon() override { return &m_Polygon; }
  void SetPolygon(Polygon2D* polygon) override;
  bool IsRecordedForGhost() override { return false; }
  // Circles against the outline at the prop's position, in screen coordinates. A resting
  // circle collides when the outline comes within its radius (or, closed, holds its centre);
  // contact is then the nearest point of the outline. A moving circle collides at the first
  // point of its motion where it touches an edge it moves against; contact is its centre there.
  virtual bool CollideCircle(const FPoint& centre, float radius, FPoint* contact);
  virtual bool CollideCircleMoving(const FPoint& centre, float radius, const FPoint& motion, FPoint* contact);

  // Relative to the cached position.
  bool ContainsPoint(const FPoint& point);
  bool IsOffScreen();
  Polygon2D& GetPolygonRef() { return m_Polygon; }

 protected:
  // Within limit pixels of the outline, the point taken relative to the initial position.
  bool IsNearOutline(const CIntPair& point, float limit);

 private:
  static void RegisterProperties(ClassInfo* info);
  Polygon2D m_Polygon;
};

class CPropPolygonClosedReactive : public CPropPolygon {
  DECLARE_CLASS_INFO(CPropPolygonClosedReactive, CPropPolygon)
 public:
  CPropPolygonClosedReactive();
  ~CPropPolygonClosedReactive() override;
  void OnLatched();
  void OnReleased();
  CStatement* m_pLatchedStatement = nullptr;
  CStatement* m_pReleasedStatement = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropPolygonFilled : public CPropPolygon {
  DECLARE_CLASS_INFO(CPropPolygonFilled, CPropPolygon)
 public:
  CPropPolygonFilled();
  ~CPropPolygonFilled() override;
  void Draw() override;
  void DrawEditorIcon() override;
  void DrawFilled(const CColor& colour);
  CColor m_Color;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropPolygonOpen : public CPropPolygon {
  DECLARE_CLASS_INFO(CPropPolygonOpen, CPropPolygon)
 public:
  CPropPolygonOpen();
  ~CPropPolygonOpen() override;
  void DrawEditorIcon() override;
  bool HitTestPoint(const CIntPair& point) override;
  bool CollideCircle(const FPoint& centre, float radius, FPoint* contact) override;
  bool CollideCircleMoving(const FPoint& centre, float radius, const FPoint& motion,
                           FPoint* contact) override;
  virtual bool CanPassThrough(const FPoint& clickPoint);
  float m_fClickBelowBuffer = 20.0f;
  uint8_t m_bAllowCollisionsGoingUp = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropPolygonOpenReactive : public CPropPolygonOpen {
  DECLARE_CLASS_INFO(CPropPolygonOpenReactive, CPropPolygonOpen)
 public:
  CPropPolygonOpenReactive();
  ~CPropPolygonOpenReactive() override;
  virtual void OnLanded();
  virtual void OnReservedEvent(int32_t argument);
  virtual void OnJumpedFrom();
  CStatement* m_pLandedStatement = nullptr;
  CStatement* m_pJumpedStatement = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};
