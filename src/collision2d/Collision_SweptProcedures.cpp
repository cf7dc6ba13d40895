/*
 * Kernels of the swept tests. Each takes one pair of shapes over one sub-step and decides whether
 * they first meet during it, already overlap at its start, or touch at its end. It reports that to
 * a ContactSink as a fraction of the sub-step, one or two points, a normal and a penetration
 * measured at a later pose. Each shape's front is the left normal of its direction, and in most
 * tests only motion into a front counts. The static functions test against idle shapes; the Pass
 * functions are one side of a test between two moving objects and also set an approached flag.
 */
#include "collision2d/Collision_SweptProcedures.h"

#include <cmath>

#include "math/Math_Circle2D.h"
#include "math/Math_IntersectionCode.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

namespace Collision2D {
using Math::Vector2D;

namespace {
// "No crossing yet" distance of the end-point candidates.
const float NoCandidate = 2000000.0f;
// Used only by NearlyEqual. Two crossings whose distances differ by no more than this are merged
// into one two-point contact.
const float Tolerance = 0.0005f;

// SweepTolerance decides when a path counts as standing still. Callers then skip the ray along the
// path and test only for overlap.
bool ZeroPath(float length)
{
    return length <= SweepTolerance;
}

// Segment a..b against the ray (origin, direction); point written on code 0.
int SegmentRay(const Vector2D& a, const Vector2D& b, const Vector2D& origin, const Vector2D& direction, Vector2D& point)
{
    // The overlap output is discarded; callers read only the code and the point.
    Math::LineSegment2D overlap;
    return Math::LineSegment2D(a, b).IntersectRay(Math::Ray2D(origin, direction), point, overlap);
}

// Ray against a circle; the first point output (nearer crossing, or the exit
// point of a ray starting inside) written on codes 14 and 15.
int RayCircle(const Vector2D& origin, const Vector2D& direction, const Vector2D& centre, float radius, Vector2D& point)
{
    // On any other code, point is left untouched, so callers preset it to a fallback.
    Vector2D points[2];
    const int code = Math::Ray2D(origin, direction).IntersectCircle(Math::Circle2D(centre, radius), points);
    if (code == Math::OnePoint || code == Math::TwoPoints)
        point = points[0];
    return code;
}

int Classify(const Vector2D& x, const Vector2D& centre, float radius)
{
    return x.ClassifyToCircle(Math::Circle2D(centre, radius));
}

// Foot of p on the line through `point` along the non-zero `direction`.
Vector2D Foot(const Vector2D& p, const Vector2D& point, const Vector2D& direction)
{
    Vector2D q;
    p.ProjectOnLine(point, direction, q);
    return q;
}

float Distance(const Vector2D& a, const Vector2D& b)
{
    return Length(a - b);
}

bool NearlyEqual(float a, float b)
{
    // Inclusive at both bounds: NearlyEqual(1.0, 1.0004) is true and NearlyEqual(1.0, 1.0006) is
    // false.
    return b - Tolerance <= a && a <= b + Tolerance;
}

// An end point's crossing of the other segment within its path over the sub-step:
// how far it ran (d) of its whole path (len), and where (x).
struct Candidate {
    bool found = false;
    float d = 0.0f;
    float len = 0.0f;
    Vector2D x;
};

// An own end point running from p0 to p1 against the segment sa..sb (front normal
// nTarget; nOwn is the own segment's). Only a point moving into the front of both
// counts: a crossing within its path becomes the candidate; a path along the
// segment's line from between its ends touches at the end of the sub-step; a
// point that does not reach the line (or stands still) in front of the segment is
// an overlap. approached, when given, is set once such a point is seen.
void OwnEndAgainstSegment(const Vector2D& sa, const Vector2D& sb, const Vector2D& nTarget, const Vector2D& nOwn,
                          const Vector2D& p0, const Vector2D& p1, const Vector2D& pEnd, const Vector2D& collinearEnd,
                          bool* approached, Candidate& cand, ContactSink& sink)
{
    // A still point gets u = (0, 0). Both direction tests below then pass with dot 0, and the
    // point goes straight to the overlap test.
    const Vector2D m = p1 - p0;
    const float len = Length(m);
    const bool still = ZeroPath(len);
    const Vector2D u = still ? Vector2D(0.0f, 0.0f) : UnitVector(m);
    // The point must move against nTarget (into the target's front) and with nOwn. Any other
    // motion gives nothing, and approached is left as it was.
    if (!(Dot(nTarget, u) <= 0.0f && Dot(nOwn, u) >= 0.0f))
        return;
    if (approached != nullptr)
        *approached = true;
    int k = Math::NoIntersection;
    Vector2D q;
    if (!still)
        k = SegmentRay(sa, sb, p0, u, q);
    if (k == Math::Intersecting) {
        const float dq = Distance(q, p0);
        // A crossing farther away than the path length lies beyond this sub-step. It is ignored,
        // and no overlap is tested either.
        if (len >= dq) {
            cand.found = true;
            cand.d = dq;
            cand.len = len;
            cand.x = q;
        }
    } else if (k == Math::Collinear) {
        // A path along the segment's line counts only when p0 lies strictly between the ends (the
        // two vectors point opposite ways). It touches at the end of the sub-step, at p1, with the
        // penetration taken between pEnd and collinearEnd along -nTarget.
        if (Dot(sa - p0, sb - p0) < 0.0f)
            sink.Single(1.0f, p1, nTarget, Dot(pEnd - collinearEnd, -nTarget), ContactRule::Always);
    } else {
        // Otherwise the point is behind the front if a ray from p0 along nTarget meets the
        // segment. The overlap depth is that distance, accepted up to and including the threshold.
        Vector2D p;
        if (SegmentRay(sa, sb, p0, nTarget, p) == Math::Intersecting)
            sink.Overlap(Distance(p0, p), p, nTarget, Dot(pEnd - p, -nTarget), true);
    }
}

// The pass's contact from its four candidates: the own end points a and b
// (crossing the other segment, normal nTarget) and the other segment's end points
// za and zb (crossing the own segment, normal -nOwn). The earliest wins; two at
// nearly the same distance make one two-point contact. endOf(x) carries a point
// of the own segment to the end of the frame, where penetrations are measured.
template <class EndOf>
void ReportEarliestCrossing(const Candidate& candA, const Candidate& candB, const Candidate& candZA,
                            const Candidate& candZB, const Vector2D& za, const Vector2D& zb, const Vector2D& nTarget,
                            const Vector2D& nOwn, const Vector2D& aEnd, const Vector2D& bEnd, EndOf endOf,
                            ContactSink& sink)
{
    // A two-point contact takes its fraction, nTarget normal and single penetration from its first
    // point, even when the second point is an end of the other segment.
    auto two = [&](float f, const Vector2D& p, const Vector2D& q, float pen) {
        ContactReport c;
        c.fraction = f;
        c.count = 2;
        c.points[0] = p;
        c.points[1] = q;
        c.normal = nTarget;
        c.penetration = pen;
        sink.Contact(c);
    };
    auto ofA = [&] { sink.Single(candA.d / candA.len, candA.x, nTarget, Dot(aEnd - candA.x, -nTarget)); };
    auto ofB = [&] { sink.Single(candB.d / candB.len, candB.x, nTarget, Dot(bEnd - candB.x, -nTarget)); };
    // The other segment's ends are reported at their own positions, with normal -nOwn. Their
    // penetration carries the crossing point on the own segment to the end of the frame with
    // endOf.
    auto ofZA = [&] { sink.Single(candZA.d / candZA.len, za, -nOwn, Dot(endOf(candZA.x) - za, nOwn)); };
    auto ofZB = [&] { sink.Single(candZB.d / candZB.len, zb, -nOwn, Dot(endOf(candZB.x) - zb, nOwn)); };

    // Candidates are ranked by the distance d each point ran, not by d / len. The callers search
    // zb only when a had no crossing and za only when b had none, so the possible pairs are A with
    // B, A with ZA, B with ZB, and ZA with ZB. For example, A at 0.30 and B at 0.3004 merge at A's
    // fraction, while B at 0.32 leaves A alone.
    if (candA.found && candB.found) {
        if (NearlyEqual(candA.d, candB.d))
            two(candA.d / candA.len, candA.x, candB.x, Dot(aEnd - candA.x, -nTarget));
        else if (candB.d > candA.d)
            ofA();
        else
            ofB();
    } else if (candA.found) {
        if (!candZA.found)
            ofA();
        else if (NearlyEqual(candA.d, candZA.d))
            two(candA.d / candA.len, candA.x, za, Dot(aEnd - candA.x, -nTarget));
        else if (candZA.d > candA.d)
            ofA();
        else
            ofZA();
    } else if (candB.found) {
        if (!candZB.found)
            ofB();
        else if (NearlyEqual(candB.d, candZB.d))
            two(candB.d / candB.len, candB.x, zb, Dot(bEnd - candB.x, -nTarget));
        else if (candB.d < candZB.d)
            ofB();
        else
            ofZB();
    } else if (candZA.found) {
        // With no own end crossing, both other ends may be candidates. The nearer one wins, and a
        // near tie gives one two-point contact at za and zb.
        if (candZB.found && NearlyEqual(candZA.d, candZB.d))
            two(candZA.d / candZA.len, za, zb, Dot(endOf(candZA.x) - za, -nTarget));
        else if (candZB.found && candZB.d > candZA.d)
            ofZA();
        else if (candZB.found)
            ofZB();
        else
            ofZA();
    } else if (candZB.found) {
        ofZB();
    }
}
} // namespace

// depth must be below the current threshold, or equal to it when inclusive. Each accepted overlap
// lowers the threshold to its depth: with threshold 0.5, depth 0.3 is accepted and a later 0.4 is
// rejected. An accepted overlap is reported at fraction 0, the start of the sub-step.
bool ContactSink::Overlap(float depth, const Vector2D& point, const Vector2D& normal, float penetration, bool inclusive)
{
    const bool accepted = inclusive ? depth <= threshold : depth < threshold;
    if (!accepted)
        return false;
    threshold = depth;
    Single(0.0f, point, normal, penetration);
    return true;
}

// Always returns true; whether the report is kept is decided by the derived sink's Contact.
bool ContactSink::Single(float fraction, const Vector2D& point, const Vector2D& normal, float penetration,
                         ContactRule rule)
{
    ContactReport c;
    c.rule = rule;
    c.fraction = fraction;
    c.count = 1;
    c.points[0] = point;
    c.normal = normal;
    c.penetration = penetration;
    Contact(c);
    return true;
}

// ---------------------------------------------------------------------------------
// Own segment against an idle circle: the segment at t1 is traced back over the
// sub-step. Face case when the circle's foot lies inside the segment, else the end
// points, else (line exactly tangent) a touch at the end of the sub-step.
void SweepSegmentAgainstCircle(const SubStepMotion& self, const Vector2D& a1, const Vector2D& b1, const Vector2D& c,
                               float radius, ContactSink& sink)
{
    const Vector2D w = UnitVector(b1 - a1);
    if (w.x == 0.0f && w.y == 0.0f)
        return; // a segment without length has no front
    // nrm is the segment's front. In the tests below, a traced-back path pointing with nrm means
    // the segment moved back first, and such motion is skipped.
    const Vector2D nrm = LeftNormal(w);
    // g is the foot of the circle's centre on the segment's line at t1, and d is its distance from
    // the centre. radius > d means the line cuts the circle.
    const Vector2D g = Foot(c, a1, w);
    const float d = Distance(c, g);

    if (radius > d) {
        // Face case: g lies strictly between the ends, so the segment itself cuts the circle at
        // t1.
        if (Dot(a1 - g, b1 - g) < 0.0f) {
            // back traces g over the sub-step to where it started. fin is g at the end of the
            // frame and is used for the penetration.
            const Vector2D back = self.Back(g);
            const float len = Length(back);
            const Vector2D fin = self.Final(g);
            if (ZeroPath(len)) {
                // No path to sweep: only the overlap as it stands, measured along the
                // segment's back side (the foot lies inside the circle).
                Vector2D e = g;
                if (RayCircle(g, -nrm, c, radius, e) == Math::OnePoint) {
                    const Vector2D n = UnitVector(e - c);
                    float depth = Dot(e - g, n);
                    if (depth < 0.0f)
                        depth = 0.0f;
                    sink.Overlap(depth, e, n, Dot(fin - e, -n), false);
                }
                return;
            }
            const Vector2D u = UnitVector(back);
            Vector2D e = g;
            // Tracing back from g, which is inside the circle, leaves the circle at e after
            // distance o. A path at least o long means g entered at e, (len - o) / len into the
            // sub-step: len 2 and o 0.5 give 0.75. A shorter path means g was inside at the start,
            // which is an overlap.
            if (Dot(nrm, u) <= 0.0f && RayCircle(g, u, c, radius, e) == Math::OnePoint) {
                const float o = Distance(g, e);
                const Vector2D n = UnitVector(e - c);
                if (len >= o) {
                    sink.Single((len - o) / len, e, n, Dot(fin - e, -n));
                } else {
                    float depth = Dot(e - g, n);
                    if (depth < 0.0f)
                        depth = 0.0f;
                    sink.Overlap(depth, e, n, Dot(fin - e, -n), false);
                }
            }
            return;
        }

        // End-point case.
        struct EndPoint {
            Vector2D x;
            float o = NoCandidate;
            float len = 0.0f;
            Vector2D e;
            bool still = false; // no path: only an overlap may be taken
        } ends[2];
        ends[0].x = a1;
        ends[1].x = b1;
        // Ends inside or on the circle are traced back. A still end gets o 0 and, if inside, its
        // exit along -nrm. An end that moved back first is skipped. An inside end gets o from
        // self.Start(ep.x) to where its traced path leaves the circle. An end on the circle gets o
        // = len, a touch at fraction 1.
        for (EndPoint& ep : ends) {
            ep.e = ep.x;
            const int cls = Classify(ep.x, c, radius);
            if (cls != Math::Inside && cls != Math::Intersecting)
                continue;
            const Vector2D back = self.Back(ep.x);
            ep.len = Length(back);
            if (ZeroPath(ep.len)) {
                ep.still = true;
                ep.o = 0.0f;
                if (cls == Math::Inside)
                    RayCircle(ep.x, -nrm, c, radius, ep.e);
                continue;
            }
            const Vector2D u = UnitVector(back);
            if (Dot(nrm, u) > 0.0f)
                continue;
            if (cls == Math::Inside) {
                Vector2D e;
                if (RayCircle(ep.x, u, c, radius, e) == Math::OnePoint) {
                    ep.o = Distance(self.Start(ep.x), e);
                    ep.e = e;
                }
            } else {
                ep.o = ep.len;
                ep.e = ep.x;
            }
        }
        // The end with the smaller o is used, b on a tie. When neither end qualified, b still
        // holds NoCandidate and neither branch below reports.
        const EndPoint& ep = ends[1].o > ends[0].o ? ends[0] : ends[1];
        const Vector2D n = UnitVector(ep.e - c);
        const float pen = Dot(ep.e - self.Final(ep.x), n);
        // A moving end whose o is within its path gives a crossing at o / len. A still end, or one
        // whose traced exit lies beyond its path, gives an overlap of depth measured along n.
        if (!ep.still && ep.o <= ep.len)
            sink.Single(ep.o / ep.len, ep.e, n, pen);
        else if (ep.still || ep.o != NoCandidate)
            sink.Overlap(Dot(ep.e - ep.x, n), ep.e, n, pen, false);
        return;
    }

    // Exact tangency with the foot on the segment, ends included. A still segment gives a
    // zero-depth overlap; front-first motion gives a touch at the end of the sub-step.
    if (radius == d && Dot(a1 - g, b1 - g) <= 0.0f) {
        const Vector2D back = self.Back(g);
        const Vector2D n = UnitVector(g - c);
        const float pen = Dot(g - self.Final(g), n);
        if (ZeroPath(Length(back)))
            sink.Overlap(0.0f, g, n, pen, false);
        else if (Dot(nrm, UnitVector(back)) <= 0.0f)
            sink.Single(1.0f, g, n, pen);
    }
}

// ---------------------------------------------------------------------------------
// Own circle against an idle segment: the circle's leading point runs along the
// circle's path onto the segment's front; otherwise the segment's end points are
// traced, relative to the moving body, into the circle.
void SweepCircleAgainstSegment(const SubStepMotion& self, const Vector2D& d, float r, const Vector2D& d1,
                               const Vector2D& dEnd, const Vector2D& a, const Vector2D& b, ContactSink& sink)
{
    const Vector2D w = UnitVector(b - a);
    if (w.x == 0.0f && w.y == 0.0f)
        return;
    const Vector2D nrm = LeftNormal(w);
    // lead is the circle's point one radius behind the centre along -nrm, the point that meets the
    // segment's front first.
    const Vector2D lead = d - nrm * r;
    const Vector2D m = d1 - d;
    const float len = Length(m);
    const bool still = ZeroPath(len);
    const Vector2D mu = still ? Vector2D(0.0f, 0.0f) : UnitVector(m);

    // A circle that stands still or moves with nrm (away from the front) goes to the end-point
    // tests. Only an approaching circle first runs its leading point.
    bool endPoints = still || Dot(nrm, mu) > 0.0f;
    if (!endPoints) {
        Vector2D p;
        const int k = SegmentRay(a, b, lead, mu, p);
        // A crossing within the path is a contact at o / len with normal nrm. A crossing beyond
        // the path ends the test with nothing; the end points are not tried.
        if (k == Math::Intersecting) {
            const float o = Distance(p, lead);
            if (len >= o)
                sink.Single(o / len, p, nrm, Dot((dEnd - nrm * r) - p, -nrm));
            return;
        }
        // When lead runs along the segment's line, it reaches the nearer end after o. That contact
        // has a normal toward the centre and zero penetration.
        if (k == Math::Collinear) {
            const float da = Distance(a, lead);
            const float db = Distance(b, lead);
            const float o = da < db ? da : db;
            if (o <= len)
                sink.Single(o / len, lead, UnitVector(d - lead), 0.0f);
            return;
        }
        // If a ray from lead along nrm meets the segment, lead is already behind the front, an
        // overlap of that depth. Only a path ray with NoIntersection continues to the end points;
        // any other code ends the test.
        Vector2D q;
        if (SegmentRay(a, b, lead, nrm, q) == Math::Intersecting) {
            Vector2D foot;
            const float pen = (dEnd - nrm * r).ProjectOnLine(a, w, foot);
            sink.Overlap(Distance(lead, q), lead, nrm, pen, false);
        }
        if (k != Math::NoIntersection)
            return;
        endPoints = true;
    } else if (still) {
        // No path: the leading point may already lie behind the segment.
        Vector2D q;
        // A still circle gets the same overlap test and then the end-point tests as well.
        if (SegmentRay(a, b, lead, nrm, q) == Math::Intersecting) {
            Vector2D foot;
            const float pen = (dEnd - nrm * r).ProjectOnLine(a, w, foot);
            sink.Overlap(Distance(lead, q), lead, nrm, pen, false);
        }
    }

    struct EndPoint {
        Vector2D x;
        Vector2D back;
        float len = 0.0f;
        float o = NoCandidate;
    } ends[2];
    ends[0].x = a;
    ends[1].x = b;
    // Each segment end is traced relative to the moving circle over the sub-step. Only an end
    // whose traced path does not point against nrm keeps a distance o to its first crossing of the
    // circle; a still end keeps NoCandidate.
    for (EndPoint& ep : ends) {
        ep.back = self.Back(ep.x);
        ep.len = Length(ep.back);
        if (ZeroPath(ep.len))
            continue;
        const Vector2D u = UnitVector(ep.back);
        Vector2D e;
        if (Dot(nrm, u) >= 0.0f && RayCircle(ep.x, u, d, r, e) != Math::NoIntersection)
            ep.o = Distance(e, ep.x);
    }
    // The smaller o wins, b on a tie. A still end is therefore chosen only when neither end found
    // a crossing.
    const EndPoint& ep = ends[1].o > ends[0].o ? ends[0] : ends[1];
    // A chosen still end counts only inside the circle, as an overlap of depth r minus its
    // distance to the centre, with normal from the end toward the centre.
    if (ZeroPath(ep.len)) {
        // The end point does not move relative to the circle: only an end point
        // already inside the circle counts, at its depth below the circle's edge.
        if (Classify(ep.x, d, r) == Math::Inside) {
            const Vector2D n = UnitVector(d - ep.x);
            sink.Overlap(r - Distance(ep.x, d), ep.x, n, Dot(ep.x - (dEnd - n * r), n), false);
        }
        return;
    }
    // Crossing at f = o / len. The normal runs from the end point to the circle's centre at f, and
    // the penetration is measured against the circle placed at the end of the frame (dEnd).
    if (ep.o <= ep.len) {
        const float f = ep.o / ep.len;
        const Vector2D cc = d + (d1 - d) * f;
        const Vector2D n = UnitVector(cc - ep.x);
        sink.Single(f, ep.x, n, Dot(ep.x - (dEnd - n * r), n));
        return;
    }
    // With no crossing within the path, an end found inside the circle by a ray in its forward
    // direction, leaving the circle once, is an overlap whose depth is the distance to that exit.
    const Vector2D fwd = -UnitVector(ep.back);
    Vector2D e;
    if (Dot(nrm, fwd) <= 0.0f && RayCircle(ep.x, fwd, d, r, e) == Math::OnePoint) {
        const Vector2D n = UnitVector(d - ep.x);
        sink.Overlap(Distance(e, ep.x), ep.x, n, Dot(ep.x - (dEnd - n * r), n), false);
    }
}

// ---------------------------------------------------------------------------------
// Own circle against an idle circle.
void SweepCircleAgainstCircle(const Vector2D& d, float r, const Vector2D& d1, const Vector2D& dEnd,
                              const Vector2D& dOld, const Vector2D& c, float radius, ContactSink& sink)
{
    const Vector2D q = c - d;
    const float dq = Length(q);
    const Vector2D m = d1 - d;
    const float len = Length(m);
    const float sum = radius + r;

    // A still circle can only overlap. The depth is sum - dq, the point is on the static circle's
    // edge facing d, and the penetration is taken from the old-pose centre dOld.
    if (ZeroPath(len)) {
        if (dq < sum) {
            const Vector2D n = UnitVector(d - c);
            const Vector2D k = c + n * radius;
            sink.Overlap(sum - dq, k, n, Dot(-n, (dOld - n * r) - k), false);
        }
        return;
    }
    const Vector2D mu = UnitVector(m);
    // A circle moving away from the static centre reports nothing.
    if (Dot(UnitVector(q), mu) < 0.0f)
        return;
    // f is the foot of d on the line through c across the path. along is how far d runs to come
    // level with c, and lat is the path's side offset from c; lat above the radius sum misses.
    const Vector2D f = Foot(d, c, Vector2D(-mu.y, mu.x));
    const float along = Distance(d, f);
    const float lat = Distance(c, f);
    if (sum < lat)
        return;
    // Touch distance s = along - sqrt(sum² - lat²). For example, sum 2, lat 1.2 and along 5 give e
    // 1.6 and s 3.4; with a path 4 long that is fraction 0.85.
    const float e = std::sqrt(sum * sum - lat * lat);
    const float s = along - e;
    const Vector2D centreAtTouch = f - mu * e;
    const Vector2D n = UnitVector(centreAtTouch - c);
    const Vector2D k = c + n * radius;
    // s < 0 means along < e, so dq² = along² + lat² < sum² and the circles already overlap by sum
    // - dq. A touch beyond the path gives nothing.
    if (s >= 0.0f) {
        if (s <= len)
            sink.Single(s / len, k, n, Dot(-n, (dEnd - n * r) - k));
    } else {
        sink.Overlap(sum - dq, k, n, Dot(-n, (dOld - n * r) - k), false);
    }
}

// ---------------------------------------------------------------------------------
// Own segment against a static segment.
void SweepSegmentAgainstStaticSegment(const SubStepMotion& self, const Vector2D& a0, const Vector2D& b0,
                                      const Vector2D& a1, const Vector2D& b1, const Vector2D& aEnd,
                                      const Vector2D& bEnd, const Vector2D& za, const Vector2D& zb, ContactSink& sink)
{
    const Vector2D wZ = UnitVector(zb - za);
    const Vector2D nZ = LeftNormal(wZ);
    const Vector2D wS = UnitVector(b0 - a0);
    const Vector2D nS = LeftNormal(wS);
    const Vector2D& m0 = self.pivot0;
    // rest is the frame time from the start of sub-step i to the end of the frame: n 4, i 2 and dt
    // 0.25 give 0.75. endOf carries a point by rest about pivot0 to the end of the frame; oneOf
    // carries it by one sub-step.
    const float rest = (static_cast<float>(self.n) - self.i + 1.0f) * self.dt;
    auto endOf = [&](const Vector2D& q) { return self.motion->Advance(q - m0, rest) + m0; };
    auto oneOf = [&](const Vector2D& q) { return self.motion->Advance(q - m0, self.dt) + m0; };

    // The own ends run from a0, b0 to a1, b1. A collinear touch measures its penetration between
    // the frame-end point and the matching static end.
    Candidate candA, candB, candZA, candZB;

    // Own end points crossing the static segment.
    OwnEndAgainstSegment(za, zb, nZ, nS, a0, a1, aEnd, za, nullptr, candA, sink);
    OwnEndAgainstSegment(za, zb, nZ, nS, b0, b1, bEnd, zb, nullptr, candB, sink);

    // Static end points crossing the own segment, along their motion relative to it.
    auto staticEnd = [&](const Vector2D& z, bool overlapSide, Candidate& cand) {
        // A static end is placed relative to pivot1 and rewound by dt. That gives its path over
        // the sub-step as seen from the moving own segment.
        const Vector2D p = z - self.pivot1;
        const Vector2D m = self.motion->Rewind(p, self.dt) - p;
        const float len = Length(m);
        const bool still = ZeroPath(len);
        const Vector2D mu = still ? Vector2D(0.0f, 0.0f) : UnitVector(m);
        // An end whose relative path goes against nZ is skipped entirely, overlap test included; a
        // still end passes with dot 0.
        if (Dot(nZ, mu) < 0.0f)
            return;
        if (!still && Dot(nS, mu) <= 0.0f) {
            Vector2D q;
            if (SegmentRay(a0, b0, z, mu, q) == Math::Intersecting) {
                const float dq = Distance(q, z);
                if (len >= dq) {
                    const float along = Dot(mu, wZ);
                    // A path not exactly along the static direction (dot not ±1) becomes a
                    // candidate. A path exactly along it is a touch at the end of the sub-step,
                    // placed by oneOf with its penetration from endOf.
                    if (along != 1.0f && along != -1.0f) {
                        cand.found = true;
                        cand.d = dq;
                        cand.len = len;
                        cand.x = q;
                        return;
                    }
                    sink.Single(1.0f, oneOf(q), -nS, Dot(endOf(q) - z, -nS), ContactRule::Always);
                }
            }
        }
        // overlapSide holds when the own end lies outside the static end along wZ. Then a ray from
        // z along nS that meets the own segment is an overlap of that depth, up to and including
        // the threshold.
        if (overlapSide) {
            Vector2D q;
            if (SegmentRay(a0, b0, z, nS, q) == Math::Intersecting)
                sink.Overlap(Distance(q, z), z, -nS, Dot(endOf(q) - z, nS), true);
        }
    };
    // zb is tried only when own end a found no crossing, and za only when b found none. This fixes
    // which pairs ReportEarliestCrossing compares.
    if (!candA.found)
        staticEnd(zb, Dot(wZ, b0 - zb) < 0.0f, candZB);
    if (!candB.found)
        staticEnd(za, Dot(wZ, a0 - za) > 0.0f, candZA);

    ReportEarliestCrossing(candA, candB, candZA, candZB, za, zb, nZ, nS, aEnd, bEnd, endOf, sink);
}

// ---------------------------------------------------------------------------------
// One pass of the segment-segment test between dynamic objects.
void SweepSegmentPass(const SubStepMotion& moving, float rem, const Vector2D& a0, const Vector2D& b0,
                      const Vector2D& a1, const Vector2D& b1, const Vector2D& aEnd, const Vector2D& bEnd,
                      const Vector2D& pa, const Vector2D& pb, bool& approached, ContactSink& sink)
{
    // Same scheme as the static segment test, against the partner's held segment pa..pb. rem is
    // the frame time left, used for penetrations, and approached records any motion that passes a
    // direction filter.
    const Vector2D sDir = UnitVector(b0 - a0);
    const Vector2D nS = LeftNormal(sDir);
    const Vector2D pDir = UnitVector(pb - pa);
    const Vector2D nP = LeftNormal(pDir);
    const Vector2D& o0 = moving.pivot0;
    auto carried = [&](const Vector2D& x, float t) { return moving.motion->Advance(x - o0, t) + o0; };

    Candidate candA, candB, candPA, candPB;

    OwnEndAgainstSegment(pa, pb, nP, nS, a0, a1, aEnd, pa, &approached, candA, sink);
    OwnEndAgainstSegment(pa, pb, nP, nS, b0, b1, bEnd, pb, &approached, candB, sink);

    // Once an end passes the nP filter, approached is set whether or not it moves. A crossing path
    // exactly along nP (dot ±1) is an end-of-sub-step touch; any other crossing within reach
    // becomes a candidate.
    auto heldEnd = [&](const Vector2D& z, bool overlapSide, Candidate& cand) {
        const Vector2D p = z - moving.pivot1;
        const Vector2D w = moving.motion->Rewind(p, moving.dt) - p;
        const float len = Length(w);
        const bool still = ZeroPath(len);
        const Vector2D u = still ? Vector2D(0.0f, 0.0f) : UnitVector(w);
        if (Dot(nP, u) < 0.0f)
            return;
        if (!still && Dot(nS, u) <= 0.0f) {
            approached = true;
            Vector2D x;
            if (SegmentRay(a0, b0, z, u, x) == Math::Intersecting && Distance(x, z) <= len) {
                const float along = Dot(u, nP);
                if (along == 1.0f || along == -1.0f) {
                    sink.Single(1.0f, carried(x, moving.dt), -nS, Dot(carried(x, rem) - z, -nS), ContactRule::Always);
                } else {
                    cand.found = true;
                    cand.d = Distance(x, z);
                    cand.len = len;
                    cand.x = x;
                }
            }
        }
        approached = true;
        if (overlapSide) {
            Vector2D x;
            if (SegmentRay(a0, b0, z, nS, x) == Math::Intersecting)
                sink.Overlap(Distance(x, z), z, -nS, Dot(carried(x, rem) - z, nS), true);
        }
    };
    if (!candA.found)
        heldEnd(pb, Dot(pDir, b0 - pb) < 0.0f, candPB);
    if (!candB.found)
        heldEnd(pa, Dot(pDir, a0 - pa) > 0.0f, candPA);

    ReportEarliestCrossing(
        candA, candB, candPA, candPB, pa, pb, nP, nS, aEnd, bEnd, [&](const Vector2D& x) { return carried(x, rem); },
        sink);
}

// ---------------------------------------------------------------------------------
// One pass of the circle-circle test between moving objects.
void SweepCirclePass(const Vector2D& m0, const Vector2D& m1, float rm, const Vector2D& h, float rh,
                     const Vector2D& penAhead, const Vector2D& penOverlap, bool& approached, ContactSink& sink)
{
    const Vector2D dv = h - m0;
    const float lenD = Length(dv);
    const Vector2D m = m1 - m0;
    const float len = Length(m);
    const float sum = rm + rh;
    const bool still = ZeroPath(len);
    const Vector2D mu = still ? Vector2D(0.0f, 0.0f) : UnitVector(m);
    // A circle moving away from h returns without setting approached. A still circle passes with
    // dot 0.
    if (Dot(UnitVector(dv), mu) < 0.0f)
        return;
    approached = true;

    // The normal runs from the held centre h toward the moving centre at the touch, and the point
    // lies on the held circle's edge. The penetration against the moving circle placed at ref is
    // clamped at zero. Overlaps go through the threshold filter.
    auto write = [&](float f, const Vector2D& centre, const Vector2D& ref, bool overlap, float depth) {
        const Vector2D nrm = UnitVector(centre - h);
        const Vector2D cp = h + nrm * rh;
        float pen = Dot(-nrm, (ref - nrm * rm) - cp);
        if (pen < 0.0f)
            pen = 0.0f;
        if (overlap)
            sink.Overlap(depth, cp, nrm, pen, false);
        else
            sink.Single(f, cp, nrm, pen);
    };

    if (still) {
        if (lenD < sum)
            write(0.0f, m0, penOverlap, true, sum - lenD);
        return;
    }
    // Same touch distance as in SweepCircleAgainstCircle; p is the foot of m0 on the line through
    // h across the path.
    const Vector2D p = Foot(m0, h, Vector2D(-mu.y, mu.x));
    const float proj = Distance(m0, p);
    const float side = Distance(h, p);
    if (side > sum)
        return;
    const float s = std::sqrt(sum * sum - side * side);
    const float x = proj - s;
    const Vector2D centre = p - mu * s;
    if (x >= 0.0f) {
        if (x <= len)
            write(x / len, centre, penAhead, false, 0.0f);
    } else {
        write(0.0f, centre, penOverlap, true, sum - lenD);
    }
}

// ---------------------------------------------------------------------------------
// Segment-circle test between moving objects, the segment's pass.
void SweepSegmentCirclePass(const SubStepMotion& self, float remEnd, const Vector2D& a1, const Vector2D& b1,
                            const Vector2D& c0, float r, bool& approached, ContactSink& sink)
{
    const Vector2D dirS1 = UnitVector(b1 - a1);
    if (dirS1.x == 0.0f && dirS1.y == 0.0f)
        return;
    const Vector2D nS1 = LeftNormal(dirS1);
    const Vector2D& o1 = self.pivot1;
    // backOf gives a point's path over the sub-step, traced back by dt about pivot1. endOf carries
    // a point by remEnd for the penetration.
    auto backOf = [&](const Vector2D& x) { return self.motion->Rewind(x - o1, self.dt) - (x - o1); };
    auto endOf = [&](const Vector2D& x) { return self.motion->Advance(x - o1, remEnd) + o1; };

    Vector2D l;
    // l is the foot of c0 on the segment's line at t1. The value d, compared with r, selects the
    // face, end-point or tangent case.
    const float d = c0.ProjectOnLine(a1, dirS1, l);

    // The face case sets approached before the direction check, so even back-first motion counts
    // as approaching.
    if (d < r && Dot(a1 - l, b1 - l) < 0.0f) {
        approached = true;
        const Vector2D w = backOf(l);
        const float len = Length(w);
        const bool still = ZeroPath(len);
        const Vector2D u = still ? Vector2D(0.0f, 0.0f) : UnitVector(w);
        if (Dot(nS1, u) > 0.0f)
            return;
        Vector2D e = l;
        // Same trace as the static face case, at fraction (len - |l e|) / len. A moving foot whose
        // trace does not leave the circle exactly once reports nothing.
        if (!still && RayCircle(l, u, c0, r, e) == Math::OnePoint) {
            if (Distance(l, e) <= len) {
                const Vector2D nrm = UnitVector(e - c0);
                sink.Single((len - Distance(l, e)) / len, e, nrm, Dot(e - endOf(l), nrm));
            }
            return;
        }
        // A still segment has no path to sweep; it gets an overlap from the circle's exit behind
        // its front.
        if (still) {
            // No path: the depth is measured from the circle's edge behind the
            // segment's front.
            RayCircle(l, -nS1, c0, r, e);
            const Vector2D nrm = UnitVector(e - c0);
            float depth = Dot(e - l, nrm);
            if (depth < 0.0f)
                depth = 0.0f;
            sink.Overlap(depth, e, nrm, Dot(e - endOf(l), nrm), false);
        }
        return;
    }

    if (d < r) {
        struct EndPoint {
            Vector2D x;
            float d = NoCandidate;
            float len = 0.0f;
            Vector2D e;
            bool still = false;
        } ends[2];
        ends[0].x = a1;
        ends[1].x = b1;
        // Works as in the static end-point case, except that a moving inside end measures d from
        // its start position x + w. approached is set only for ends that pass the direction
        // filter.
        for (EndPoint& ep : ends) {
            ep.e = ep.x;
            const int cls = Classify(ep.x, c0, r);
            if (cls != Math::Inside && cls != Math::Intersecting)
                continue;
            const Vector2D w = backOf(ep.x);
            ep.len = Length(w);
            ep.still = ZeroPath(ep.len);
            const Vector2D u = ep.still ? Vector2D(0.0f, 0.0f) : UnitVector(w);
            if (Dot(nS1, u) > 0.0f)
                continue;
            approached = true;
            if (ep.still) {
                ep.d = 0.0f;
                if (cls == Math::Inside)
                    RayCircle(ep.x, -nS1, c0, r, ep.e);
                continue;
            }
            if (cls == Math::Inside) {
                Vector2D e;
                if (RayCircle(ep.x, u, c0, r, e) == Math::OnePoint) {
                    ep.e = e;
                    ep.d = Distance(ep.x + w, e);
                }
            } else {
                ep.d = ep.len;
                ep.e = ep.x;
            }
        }
        const EndPoint& ep = ends[1].d > ends[0].d ? ends[0] : ends[1];
        // No end qualified, so nothing is reported.
        if (ep.d == NoCandidate)
            return;
        const Vector2D nrm = UnitVector(ep.e - c0);
        const float pen = Dot(ep.e - endOf(ep.x), nrm);
        if (!ep.still && ep.d <= ep.len) {
            sink.Single(ep.d / ep.len, ep.e, nrm, pen);
            return;
        }
        sink.Overlap(Dot(ep.e - ep.x, nrm), ep.e, nrm, pen, false);
        return;
    }

    // Exact tangency with the foot on the segment: a still segment gives a zero-depth overlap, and
    // front-first motion gives an end-of-sub-step touch.
    if (d == r && Dot(b1 - l, a1 - l) <= 0.0f) {
        const Vector2D w = backOf(l);
        const bool still = ZeroPath(Length(w));
        const Vector2D u = still ? Vector2D(0.0f, 0.0f) : UnitVector(w);
        if (Dot(nS1, u) > 0.0f)
            return;
        approached = true;
        const Vector2D nrm = UnitVector(l - c0);
        const float pen = Dot(l - endOf(l), nrm);
        if (still)
            sink.Overlap(0.0f, l, nrm, pen, false);
        else
            sink.Single(1.0f, l, nrm, pen);
    }
}

// ---------------------------------------------------------------------------------
// Segment-circle test between moving objects, the circle's pass.
void SweepCircleSegmentPass(const SubStepMotion& partner, const Vector2D& a1, const Vector2D& b1, const Vector2D& c0,
                            const Vector2D& c1, const Vector2D& cEnd, float r, bool& approached, ContactSink& sink)
{
    const Vector2D dirS1 = UnitVector(b1 - a1);
    if (dirS1.x == 0.0f && dirS1.y == 0.0f)
        return;
    const Vector2D nS1 = LeftNormal(dirS1);
    // e is the circle's leading point toward the segment's front at the sub-step's start. eEnd is
    // the same point at the end of the frame, for the penetration.
    const Vector2D e = c0 - nS1 * r;
    const Vector2D h = c1 - c0;
    const float len = Length(h);
    const bool still = ZeroPath(len);
    const Vector2D u = still ? Vector2D(0.0f, 0.0f) : UnitVector(h);
    const Vector2D eEnd = cEnd - nS1 * r;

    // An approaching or still circle runs its leading point first. A still one keeps
    // NoIntersection, so it only gets the overlap test before the end points.
    if (Dot(nS1, u) <= 0.0f) {
        approached = true;
        int k = Math::NoIntersection;
        Vector2D x;
        if (!still)
            k = SegmentRay(a1, b1, e, u, x);
        if (k == Math::Intersecting) {
            if (Distance(x, e) <= len)
                sink.Single(Distance(x, e) / len, x, nS1, Dot(eEnd - x, -nS1));
            return;
        }
        if (k == Math::Collinear) {
            const float da = Distance(a1, e);
            const float db = Distance(b1, e);
            const float dist = da < db ? da : db;
            if (dist <= len)
                sink.Single(dist / len, e, UnitVector(c0 - e), 0.0f);
            return;
        }
        Vector2D y;
        if (SegmentRay(a1, b1, e, nS1, y) == Math::Intersecting) {
            Vector2D foot;
            sink.Overlap(Distance(e, y), e, nS1, eEnd.ProjectOnLine(a1, dirS1, foot), false);
        }
        // Only a path that misses the segment's line entirely (NoIntersection) continues to the
        // end points.
        if (k != Math::NoIntersection)
            return;
    }

    struct EndPoint {
        Vector2D x;
        Vector2D u;
        float len = 0.0f;
        float d = NoCandidate;
        bool facing = false;
    } ends[2];
    ends[0].x = a1;
    ends[1].x = b1;
    // Each segment end is traced relative to the partner's motion. An end not moving against nS1
    // is facing, sets approached, and if moving gets d to its first crossing of the circle.
    for (EndPoint& ep : ends) {
        const Vector2D p = ep.x - partner.pivot1;
        const Vector2D w = partner.motion->Rewind(p, partner.dt) - p;
        ep.len = Length(w);
        ep.u = ZeroPath(ep.len) ? Vector2D(0.0f, 0.0f) : UnitVector(w);
        if (Dot(nS1, ep.u) < 0.0f)
            continue;
        ep.facing = true;
        approached = true;
        Vector2D ex;
        if (!ZeroPath(ep.len) && RayCircle(ep.x, ep.u, c0, r, ex) != Math::NoIntersection)
            ep.d = Distance(ex, ep.x);
    }
    const EndPoint& ep = ends[1].d > ends[0].d ? ends[0] : ends[1];
    // A crossing within the path is a contact at f = d / len. The normal runs from the end to the
    // circle's centre interpolated at f.
    if (!ZeroPath(ep.len) && ep.d <= ep.len) {
        const float f = ep.d / ep.len;
        const Vector2D cf = c0 + (c1 - c0) * f;
        const Vector2D nrm = UnitVector(cf - ep.x);
        sink.Single(f, ep.x, nrm, Dot(ep.x - (cEnd - nrm * r), nrm));
        return;
    }
    // The chosen end (b on a tie) must be facing; otherwise nothing is reported.
    if (!ep.facing)
        return;
    // A still end counts only inside the circle, at depth r minus its distance to the centre.
    if (ZeroPath(ep.len)) {
        // The end point does not move relative to the circle: its depth inside it.
        if (Classify(ep.x, c0, r) == Math::Inside) {
            const Vector2D nrm = UnitVector(c0 - ep.x);
            sink.Overlap(r - Distance(ep.x, c0), ep.x, nrm, Dot(ep.x - (cEnd - nrm * r), nrm), false);
        }
        return;
    }
    Vector2D ex;
    // A moving end that found no crossing within its path is an overlap if a ray against its path
    // leaves the circle exactly once.
    if (RayCircle(ep.x, -ep.u, c0, r, ex) == Math::OnePoint) {
        const Vector2D nrm = UnitVector(c0 - ep.x);
        sink.Overlap(Distance(ex, ep.x), ep.x, nrm, Dot(ep.x - (cEnd - nrm * r), nrm), false);
    }
}
} // namespace Collision2D
