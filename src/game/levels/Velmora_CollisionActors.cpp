#include "game/levels/Velmora_CollisionActors.h"

#include <memory>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Rect.h"

namespace {

struct Rect {
    float top, left, right, bottom;
};

// One animation of one actor. Every frame collides with `first`, except that the frames after
// the first take `later` where a picture's second frame is a pixel larger on one side.
struct AnimationRow {
    int actor;
    int frames;
    Rect first;
    Rect later;
};

constexpr AnimationRow Same(int actor, int frames, Rect r)
{
    return {actor, frames, r, r};
}
constexpr AnimationRow Then(int actor, Rect first, Rect second)
{
    return {actor, 2, first, second};
}

constexpr Rect kScreen {384, -512, 512, -384};
constexpr Rect kBox4 {4, -4, 4, -4};
constexpr Rect kBox8 {8, -8, 8, -8};
constexpr Rect kBox16 {16, -16, 16, -16};
constexpr Rect kBox32 {32, -32, 32, -32};
constexpr Rect kBox48 {48, -48, 48, -48};
constexpr Rect kBox64 {64, -64, 64, -64};
constexpr Rect kBox128 {128, -128, 128, -128};

// Actors in index order; an actor with several animations has one row per animation, in the
// order of the sprite's animations.
constexpr AnimationRow kRows[] = {
    Same(0, 1, kScreen),                                  // menu: the eye's face
    Same(1, 1, {118, -157, 157, -118}),                   // logo
    Same(2, 2, {77, -166, 166, -77}),                     // menu: exit
    Same(3, 2, {78, -326, 326, -78}),                     // menu: credits
    Same(4, 2, {74, -529, 529, -74}),                     // menu: start
    Same(5, 2, {95, -368, 368, -95}),                     // menu: options
    Same(6, 1, kBox32),                                   // bee cursor
    Same(7, 1, kScreen),                                  // menu: the eye's pupil
    Same(8, 1, {3, -4, 4, -3}),                           // transition veil
    Same(9, 1, {96, -128, 128, -96}),                     // level select: frame
    Same(10, 2, {26, -135, 135, -26}),                    // return
    Same(11, 2, kBox128),                                 // level select: Tutorial01
    Same(12, 2, kBox128),                                 //               Tutorial02
    Same(13, 2, kBox128),                                 //               Level01
    Same(14, 2, kBox128),                                 //               Level02
    Same(15, 2, kBox128),                                 //               Level03
    Same(16, 2, kBox128),                                 //               Level04
    Same(17, 2, kBox128),                                 //               Level05
    Same(18, 2, kBox128),                                 //               Level06
    Same(19, 2, kBox128),                                 //               Level07
    Same(20, 1, kScreen),                                 // options / credits background
    Then(21, {26, -88, 88, -26}, {26, -88, 89, -27}),     // options: mute
    Then(21, {26, -135, 135, -26}, {26, -135, 135, -27}), //          unmute
    Same(22, 2, {29, -182, 182, -29}),                    // window mode: windowed
    Same(22, 2, {26, -252, 252, -26}),                    //              full screen
    Then(23, {29, -175, 175, -29}, {29, -175, 175, -30}), // controls button
    Same(24, 1, kScreen),                                 // controls page
    Same(25, 1, {222, -762, 762, -222}),                  // credits lines
    Same(26, 1, {175, -569, 569, -175}),
    Same(27, 1, {288, -274, 274, -288}),
    Same(28, 1, {40, -657, 657, -40}),
    Same(29, 1, {512, -801, 801, -512}), // studio picture
    Same(30, 1, {64, -256, 256, -64}),
    Same(31, 1, {90, -400, 400, -90}),
    Same(32, 1, {222, -762, 762, -222}), // splash screens
    Same(33, 1, {59, -219, 219, -59}),
    Same(34, 1, {90, -400, 400, -90}),
    Same(35, 1, {92, -130, 130, -92}),                // HUD: bee overlay
    Same(36, 2, {86, -86, 86, -86}),                  // HUD: left wing
    Same(37, 2, {86, -86, 86, -86}),                  // HUD: right wing
    Same(38, 1, kScreen),                             // HUD: overlay
    Then(39, {46, -54, 54, -46}, {46, -54, 54, -47}), // HUD: sound
    Same(40, 2, {46, -54, 54, -46}),                  // HUD: pause
    Same(41, 2, {26, -158, 158, -26}),                // HUD: restart
    Same(42, 1, {32, -64, 64, -32}),                  // HUD: danger arrow
    Same(43, 1, {32, -232, 232, -32}),                // banner: game over
    Same(44, 1, {32, -274, 274, -32}),                // banner: level clear
    Same(45, 1, kScreen),                             // pause menu
    Same(46, 2, {29, -148, 148, -29}),                // pause menu: resume
    Same(47, 2, {33, -99, 99, -33}),                  // pause menu: exit
    Same(48, 1, {300, -400, 400, -300}),              // mission picture
    Same(49, 1, kBox8),                               // fireball
    Same(50, 5, kBox64),                              // queen ring: blue
    Same(50, 5, kBox64),                              //             red
    Same(51, 1, {21, -24, 24, -21}),                  // queen path marker
    Same(52, 1, kBox32),                              // destination
    Same(53, 1, kBox32),                              // hive site
    Same(54, 1, kBox8),                               // bullet
    Same(55, 1, kBox48),                              // turret: idle
    Same(55, 1, kBox48),                              //         detecting
    Same(55, 6, kBox32),                              //         destroyed
    Same(56, 3, kBox32),                              // generator
    Same(56, 2, kBox32),                              //           charred
    Same(57, 1, kBox16),                              // swarm start
    Same(58, 1, kBox32),                              // hive
    Same(59, 1, kBox32),                              // spawn point
    Same(60, 1, kBox32),                              // patrol point
    Same(61, 7, {32, -96, 96, -32}),                  // door
    Same(62, 1, kBox16),                              // queen spawn
    Same(63, 1, kBox32),                              // dummy
    Same(64, 1, kBox4),                               // hit puff
    Same(65, 6, kBox32),                              // guard: idle
    Same(65, 8, kBox32),                              //        walk
    Same(65, 6, kBox32),                              //        alert
    Same(65, 8, kBox32),                              //        shock
    Same(65, 5, kBox32),                              //        dead
    Same(66, 1, {1, -32, 32, -1}),                    // test line
    Same(67, 4, kBox32),                              // template bee: flying
    Same(67, 4, kBox32),                              //               attacking
    Same(67, 1, kBox32),                              //               hurt
    Same(68, 3, kBox32),                              // guard's sign
    Same(69, 1, {19, -21, 21, -19}),                  // spark
    Same(70, 1, {39, -45, 45, -39}),                  // field of view
    Same(71, 4, kBox32),                              // template queen: flying
    Same(71, 4, kBox32),                              //                 attacking
    Same(71, 1, kBox16),                              //                 crowned
    Same(71, 1, kBox32),                              //                 hurt
    Same(72, 5, kBox32),                              // tutorial: fallen guard
    Same(73, 1, kBox32),                              // tutorial: toilet
    Same(74, 1, kBox128),                             // tutorial: move hint
    Same(75, 1, kBox128),                             // tutorial: attack hint
    Same(76, 1, {5, -65, 65, -5}),                    // life bar frame
    Same(77, 1, {4, -64, 64, -4}),                    // life bar fill
    Same(78, 4, kBox32),                              // bee: flying
    Same(78, 4, kBox32),                              //      attacking
    Same(78, 1, kBox32),                              //      hurt
    Same(78, 5, kBox32),                              //      dead
    Same(79, 1, kBox128),                             // Level01 hints
    Same(80, 1, kBox128),
    Same(81, 1, kBox128),
    Same(82, 1, kBox8),   // bee spawn point
    Same(83, 5, kBox32),  // dead bees
    Same(84, 1, kBox128), // queen hint
    Same(85, 4, kBox32),  // queen: flying
    Same(85, 4, kBox32),  //        attacking
    Same(85, 1, kBox16),  //        crowned
    Same(85, 1, kBox32),  //        hurt
    Same(85, 5, kBox32),  //        dead
};

Collision2D::OrvRect ToOrvRect(const Rect& r)
{
    return Collision2D::OrvRect(r.top, r.left, r.right, r.bottom);
}

} // namespace

void CreateCollisionActors(CollisionActorTable& table,
                           const std::function<void(Collision2D::CollisionActor*)>& registerActor)
{
    const AnimationRow* row = std::begin(kRows);
    const AnimationRow* end = std::end(kRows);
    for (int index = 0; index < kCollisionActorCount; ++index) {
        // The actor and its parts are held here until the owner takes the actor, so a failed
        // allocation part-way leaves nothing behind.
        std::unique_ptr<Collision2D::CollisionActor> actor(new Collision2D::CollisionActor());
        struct ContentsGuard {
            Collision2D::CollisionActor* actor;
            ~ContentsGuard()
            {
                if (actor)
                    actor->DeleteContents();
            }
        } guard {actor.get()};
        for (; row != end && row->actor == index; ++row) {
            std::unique_ptr<Collision2D::CollisionAnimation> animation(new Collision2D::CollisionAnimation());
            animation->frames.reserve(static_cast<size_t>(row->frames));
            for (int f = 0; f < row->frames; ++f) {
                std::unique_ptr<Collision2D::CollisionFrame> frame(new Collision2D::CollisionFrame());
                frame->SetBoundingRectangle(ToOrvRect(f == 0 ? row->first : row->later), true);
                animation->AddCollisionFrame(frame.release());
            }
            actor->animations.reserve(actor->animations.size() + 1);
            actor->AddCollisionAnimation(animation.release());
        }
        guard.actor = nullptr;
        table[index] = actor.get();
        registerActor(actor.release());
    }
}
