-- The level works through its collision engine once it has been handed the game: it reads
-- and sets the engine's numbers, its layer's static shapes, its tile map's grid and its
-- walker's dynamic shapes, and leaves every answer in a global for the test to compare.
worked = 0

function Constructor()
end

function Update(dt)
end

local function flag(b)
  if b then return 1 end
  return 0
end

function Work()
  local ce = game:GetCollisionEngine()
  local layer = self:GetLayer(0)
  local n = layer:GetCollisionId()
  local walker = self:GetGameObjectsByName("walker")[1]
  local wid = walker:GetCollisionId()
  local map = self:GetGameObjectsByName("walls")[1]:GetTileMapCollisionObject()

  -- The interpolation bound: only values above 1 are taken.
  interpolationBefore = ce:GetMaximumInterpolationValue()
  ce:SetMaximumInterpolationValue(7)
  ce:SetMaximumInterpolationValue(1)
  interpolationAfter = ce:GetMaximumInterpolationValue()

  -- The layer's static shapes, through the engine and through the layer itself.
  local segments = ce:GetStaticLineSegments(n)
  local circles = ce:GetStaticCircles(n)
  segmentCount = #segments
  circleCount = #circles
  segmentsNumber = ce:GetStaticLineSegmentsNumber(n)
  circlesNumber = ce:GetStaticCirclesNumber(n)
  local lc = layer:GetLayerCollision()
  layerSegmentCount = #lc:GetLineSegments()
  layerCircleCount = #lc:GetCircles()
  layerSegmentsNumber = lc:GetLineSegmentsNumber()
  layerCirclesNumber = lc:GetCirclesNumber()
  secondSegmentId = segments[2]:GetId()
  secondSegmentGroup = segments[2]:GetZ_Collision()
  secondSegmentUser = segments[2]:GetUserId()
  secondSegmentBX = segments[2]:GetLineSegment():GetPointB().X
  firstCircleId = circles[1]:GetId()
  firstCircleRadius = circles[1].circle:GetRadius()
  -- A group number becomes its low byte: 300 is group 44.
  circles[1]:SetZCollision(300)
  firstCircleGroup = circles[1]:GetZ_Collision()
  -- The shape copies the script's circle; changing the script's copy afterwards does not
  -- reach the shape.
  local c = circles[1]:GetCircle()
  c:SetRadius(11)
  circles[1]:SetCircle(c)
  c:SetRadius(99)
  firstCircleNewRadius = circles[1]:GetCircle():GetRadius()

  -- The tile map's grid; a cell outside it is not used and is no cell.
  rows = map:NumberOfRows()
  columns = map:NumberOfColumns()
  dimension = map:Dimension()
  width = map:Width()
  height = map:Height()
  usedCorner = flag(map:GetCellUsed(0, 0))
  usedEmpty = flag(map:GetCellUsed(1, 1))
  usedOutside = flag(map:GetCellUsed(columns, 0)) + flag(map:GetCellUsed(0, rows)) + flag(map:GetCellUsed(-1, 0))
  outsideCells = select('#', map:GetCell(columns, rows)) + select('#', map:GetCell(-1, 0))
  local cell = map:GetCell(3, 2)
  cellId = cell:Id()
  cellImage = cell:MyImage()
  cellUsed = flag(cell.isUsed)
  cellTileIndex = cell.myTileIndex
  cellTileId = cell.MyTile:CurrentId()
  emptyCellId = map:GetCell(1, 1):Id()
  emptyCellTile = flag(map:GetCell(1, 1).MyTile ~= nil)
  mapTop = map:GetBoundingRectangle().top

  -- The walker's dynamic object: its thickness, and its frame's shapes.
  ce:SetDynamicObjectCollisionThickness(wid, 2.5)
  thickness = ce:GetDynamicObjectCollisionThickness(wid)
  ce:SetDynamicObjectCanCollid(wid, 9, true)
  canCollid9 = flag(ce:GetDynamicObjectCanCollid(wid, 9))
  groupInId = ce:GetObjectZCollision(wid)
  local spots = ce:GetDynamicObjectHotSpots(wid)
  spotCount = #spots
  local s = spots[1]
  noFlipX, noFlipY = s:GetHotSpotNoFlip().X, s:GetHotSpotNoFlip().Y
  hvFlipX, hvFlipY = s:GetHotSpotHVFlip().X, s:GetHotSpotHVFlip().Y
  hFlipX, hFlipY = s:GetHotSpotHFlip().X, s:GetHotSpotHFlip().Y
  vFlipX, vFlipY = s:GetHotSpotVFlip().X, s:GetHotSpotVFlip().Y
  local dc = ce:GetDynamicObjectCircles(wid)[1]
  dynamicCircleRadius = dc.circleHFlip:GetRadius()
  dynamicCircleUser = dc:GetUserId()
  dynamicSegmentCount = #ce:GetDynamicObjectLineSegments(wid)
  currentCircleCount = #ce:GetCurrentDynamicObjectCircles(wid)
  currentCircleX = ce:GetCurrentDynamicObjectCircles(wid)[1]:GetCenter().X
  worked = worked + 1
end
