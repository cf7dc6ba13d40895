#ifndef COLLISION_SWEPTPROCEDURES_H
#define COLLISION_SWEPTPROCEDURES_H

// The geometric kernels of the swept contact tests: one pair of shapes, one sub-step.
//
// A kernel decides whether, where and at which fraction of the sub-step a moving shape
// first touches another shape, and reports what it finds to a ContactSink. The sink
// owns the bookkeeping (which earlier contacts a new one replaces, which result slot it
// goes to, the overlap threshold), so the same kernel serves the pair tests between
// dynamic objects, the tests against an idle partner and the tests against the layer's
// static shapes.
//
// Conventions shared by every kernel:
//  * a segment A..B has the direction w = unit(B - A) and the front normal
//    (-w.y, w.x); a segment collides only from its front side;
//  * a reported normal points from the other shape towards the sink's owner;
//  * a path shorter than SweepTolerance is no motion: the kernel then reports only an
//    overlap that already exists, never a fraction computed from that path.

#include "collision2d/Collision_FrameMotion.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {
enum class ContactRule {
    Earliest, // merged by its fraction: later ones are dropped, earlier ones replace
    Always    // a contact at the end of the sub-step that is never dropped
};

struct ContactReport {
    ContactRule rule = ContactRule::Earliest;
    float fraction = 0.0f; // of the sub-step, 0 at t0 and 1 at t1
    int count = 1;         // 1 or 2 points, both with `normal`
    Math::Vector2D points[2];
    Math::Vector2D normal;
    float penetration = 0.0f; // as the kernel measures it; the sink clamps negatives
};

class ContactSink {
public:
    virtual ~ContactSink() = default;
    // Every contact a kernel finds, also one that the sink's merge rule then drops.
    virtual void Contact(const ContactReport& contact) = 0;

    // Shapes that already overlap at the start of the sub-step: accepted only when
    // the depth is below the threshold (or equal to it, when inclusive), which then
    // drops to that depth; reported with fraction 0. Returns whether it was taken.
    bool Overlap(float depth, const Math::Vector2D& point, const Math::Vector2D& normal, float penetration,
                 bool inclusive);
    bool Single(float fraction, const Math::Vector2D& point, const Math::Vector2D& normal, float penetration,
                ContactRule rule = ContactRule::Earliest);

    float threshold = 0.0f;
};

// Own segment (at the end of the sub-step) against a circle that does not move.
void SweepSegmentAgainstCircle(const SubStepMotion& self, const Math::Vector2D& a1, const Math::Vector2D& b1,
                               const Math::Vector2D& centre, float radius, ContactSink& sink);

// Own circle (centre d at t0, d1 at t1, dEnd at the end of the frame) against a
// segment a..b that does not move.
void SweepCircleAgainstSegment(const SubStepMotion& self, const Math::Vector2D& d, float r, const Math::Vector2D& d1,
                               const Math::Vector2D& dEnd, const Math::Vector2D& a, const Math::Vector2D& b,
                               ContactSink& sink);

// Own circle against a circle that does not move; dOld is the own centre at the old
// pose (the depth of an existing overlap is measured from it).
void SweepCircleAgainstCircle(const Math::Vector2D& d, float r, const Math::Vector2D& d1, const Math::Vector2D& dEnd,
                              const Math::Vector2D& dOld, const Math::Vector2D& centre, float radius,
                              ContactSink& sink);

// Own segment (a0..b0 at t0, a1..b1 at t1, aEnd/bEnd at the end of the frame)
// against a static segment za..zb.
void SweepSegmentAgainstStaticSegment(const SubStepMotion& self, const Math::Vector2D& a0, const Math::Vector2D& b0,
                                      const Math::Vector2D& a1, const Math::Vector2D& b1, const Math::Vector2D& aEnd,
                                      const Math::Vector2D& bEnd, const Math::Vector2D& za, const Math::Vector2D& zb,
                                      ContactSink& sink);

// One pass of the segment-segment test: the moving segment (a0..b0 -> a1..b1, its
// end points at the end of the frame aEnd, bEnd) against a held segment pa..pb.
// `rem` is the part of the frame from t0 to its end. Sets `approached` when the
// moving segment's motion faces the held one.
void SweepSegmentPass(const SubStepMotion& moving, float rem, const Math::Vector2D& a0, const Math::Vector2D& b0,
                      const Math::Vector2D& a1, const Math::Vector2D& b1, const Math::Vector2D& aEnd,
                      const Math::Vector2D& bEnd, const Math::Vector2D& pa, const Math::Vector2D& pb, bool& approached,
                      ContactSink& sink);

// One pass of the circle-circle test between moving objects: circle m0 -> m1
// (radius rm) against a held circle h (radius rh). The penetration of a contact
// ahead is measured from penAhead, that of an existing overlap from penOverlap.
void SweepCirclePass(const Math::Vector2D& m0, const Math::Vector2D& m1, float rm, const Math::Vector2D& h, float rh,
                     const Math::Vector2D& penAhead, const Math::Vector2D& penOverlap, bool& approached,
                     ContactSink& sink);

// Segment-circle test between moving objects, the segment's pass: the own segment
// a1..b1 (at t1) traced back over the sub-step against the partner circle held at
// its t0 centre c0. remEnd is the part of the frame from t1 to its end.
void SweepSegmentCirclePass(const SubStepMotion& self, float remEnd, const Math::Vector2D& a1, const Math::Vector2D& b1,
                            const Math::Vector2D& c0, float r, bool& approached, ContactSink& sink);

// The circle's pass: the partner's circle c0 -> c1 (cEnd at the end of the frame)
// against the segment a1..b1 held at t1; `partner` is the circle owner's motion.
void SweepCircleSegmentPass(const SubStepMotion& partner, const Math::Vector2D& a1, const Math::Vector2D& b1,
                            const Math::Vector2D& c0, const Math::Vector2D& c1, const Math::Vector2D& cEnd, float r,
                            bool& approached, ContactSink& sink);
} // namespace Collision2D

#endif
