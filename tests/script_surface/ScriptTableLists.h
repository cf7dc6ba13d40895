/*
 * Each constant holds one table's method names as a single space-separated string. Most constants
 * are built from adjacent string literals, which the compiler joins with nothing between them. So
 * every piece except the last must end in a space, or the last name of one piece and the first of
 * the next merge into a single name. Names are written exactly as scripts call them, so a list can
 * only be checked by exact spelling. The order of names matters only where a comment says so.
 */
#pragma once
// The method names scripts are promised for the tables of the collision engine, the 2-D
// shapes, the input devices, the collision actors and dynamic objects, and the network
// session's classes, written out once for the tests that check a table's own list and for
// the test that checks every table of a fully registered state.
namespace ScriptTableLists {

// The engine's own entries come in Set/Get pairs for each dynamic-object setting, then the static
// and dynamic shape getters, then the object bounding-rectangle entries.
const char* const kCollisionEngine =
    "SetMaximumInterpolationValue GetMaximumInterpolationValue ObjectInCollision SetObjectZCollision "
    "GetObjectZCollision SetDynamicObjectCanCollid GetDynamicObjectCanCollid SetDynamicObjectCollisionType "
    "GetDynamicObjectCollisionType SetDynamicObjectUpdateOnIdle GetDynamicObjectUpdateOnIdle "
    "SetDynamicObjectCollisionThickness GetDynamicObjectCollisionThickness "
    "SetDynamicObjectBoundingRectangleCheckingTileMap GetDynamicObjectBoundingRectangleCheckingTileMap "
    "GetStaticLineSegments GetStaticCircles GetStaticLineSegmentsNumber GetStaticCirclesNumber "
    "GetDynamicObjectLineSegments GetDynamicObjectCircles GetDynamicObjectHotSpots "
    "GetCurrentDynamicObjectLineSegments GetCurrentDynamicObjectCircles GetCurrentDynamicObjectHotSpots "
    "SetObjectBoundingRectangle GetObjectBoundingRectangle GetCurrentObjectBoundingRectangle";
// A layer exposes only read access to its static shapes and their counts.
const char* const kCollisionLayer = "GetLineSegments GetCircles GetLineSegmentsNumber GetCirclesNumber";
// Besides cell queries, the tile map has three collided-cell lookups: plain, by bounding rectangle
// and by hot spots.
const char* const kCollisionTileMap =
    "ReadInformation SetPosition SetZCollision Dimension Width Height NumberOfRows NumberOfColumns "
    "SetBoundingRectangle GetBoundingRectangle GetCurrentBoundingRectangle GetCell GetCellUsed "
    "GetCollidedCellId GetCollidedCellsIDWithBoundingRectangle GetCollidedCellsIDWithHotSpots";
// The cell and the tile each expose only an identifier and an image.
const char* const kCell = "Id MyImage";
const char* const kTile = "CurrentId CurrentImage";
const char* const kDynamicShape = "SetUserId GetUserId"; // the dynamic circle's and segment's
// One getter and one setter for each of the four flip cases: none, both, horizontal and vertical.
const char* const kDynamicHotSpot = "GetHotSpotNoFlip GetHotSpotHVFlip GetHotSpotHFlip GetHotSpotVFlip "
                                    "SetHotSpotNoFlip SetHotSpotHVFlip SetHotSpotHFlip SetHotSpotVFlip";
// The static circle and static line segment lists match name for name, except that the circle has
// SetCircle/GetCircle where the segment has SetLineSegment/GetLineSegment.
const char* const kStaticCircle = "SetZCollision SetCircle GetCircle GetId SetUserId GetUserId GetZ_Collision";
const char* const kStaticLineSegment =
    "SetZCollision SetLineSegment GetLineSegment GetId SetUserId GetUserId GetZ_Collision";

// In table order.
const char* const kDynamicObject =
    "SetZCollision SetPosition SetOldPosition SetOrientation SetOldOrientation SetUpdateOnIdle AddCollisionData "
    "SetBoundingRectangle SetCollisionType SetCanCollid SetCollisionActor SetCurrentCollisionFrame "
    "SetCollisionThickness SetBoundingRectangleCheckingTileMap GetCurrentHotSpot GetBoundingRectangle "
    "GetBoundingRectangleCheckingTileMap GetCanCollid GetCircles GetCurrentBoundingRectangle GetCurrentCircles "
    "GetCurrentHotSpots GetCurrentLineSegments GetHotSpots GetLineSegments";
// Collision data is built bottom up: an actor takes animations, an animation takes frames, and a
// frame takes collision data and a bounding rectangle.
const char* const kCollisionFrame = "AddCollisionData SetBoundingRectangle";
const char* const kCollisionAnimation = "AddCollisionFrame";
const char* const kCollisionActor = "AddCollisionAnimation";

// Each 2-D shape lists its own accessors and then ClassifyTo entries against other shapes. The
// circle's list has no ClassifyToRay or ClassifyToLine.
const char* const kLineSegment2D = "GetPointA SetPointA GetPointB SetPointB ClassifyToLineSegment Perpendicular "
                                   "Parallel Alligned AngleBetween ClassifyToCircle Tangent ClassifyToRay ClassifyToLine";
const char* const kCircle2D = "GetCenter SetCenter GetRadius SetRadius ClassifyToCircle ClassifyToLineSegment";
const char* const kRay2D = "GetOrigin SetOrigin GetDirection SetDirection ClassifyToRay Perpendicular Parallel "
                           "AngleBetween ClassifyToCircle Tangent ClassifyToLineSegment ClassifyToLine";
const char* const kLine2D = "GetPoint SetPoint GetDirection SetDirection ClassifyToLine Perpendicular Parallel "
                            "AngleBetween ClassifyToCircle Tangent ClassifyToRay ClassifyToLineSegment";

// The keyboard and the mouse share the four state queries IsPressed, IsTriggered, IsDown and IsUp.
const char* const kKeyboardImp = "IsPressed IsTriggered IsDown IsUp AnyKey GetPressed GetTriggered GetKeyAsChar";
const char* const kMouseImp =
    "GetPosition GetPositionX GetPositionY IsInWindow IsMoved IsCursorVisible IsPressed IsTriggered IsDown IsUp";

// The network lists cover the player, the group, the session object and the broadcast (session
// discovery) entry.
const char* const kOrvPlayer = "GetName IsLocal IsHost GetID GetPingTime";
const char* const kOrvGroup = "GetName GetID GetOwner AddPlayer RemovePlayer QueryPlayer GetSize";
const char* const kOrvNet =
    "AddBaseNetObject RemoveNetObjectsControlledBy CreateGroup DestroyGroup SendTextMessage SendTextMessageToPlayer "
    "SendDataMessage SendDataMessageToPlayer QueryPlayer QueryGroup GetSessionPlayers GetSessionPlayersNumber "
    "GetLocalPlayer GetBroadcastTimeOut";
const char* const kOrvBroadcast =
    "GetNetworkID GetHostName GetSessionMaxPlayers GetSessionPlayersNumber IsPasswordProtected";

} // namespace ScriptTableLists
