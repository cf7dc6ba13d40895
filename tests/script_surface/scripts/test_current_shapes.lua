-- Put on a level of the game by the test: reads the world shapes of the current frame of the
-- object the test names as "target", through its dynamic object, and leaves them as text
-- for the test to compare with the engine's own lists.
function CreatePoint() return { className = "Point2D", X = 0, Y = 0 } end
function CreateVector() return { className = "Vector2D", X = 0, Y = 0 } end
function CreateColor() return { className = "Color", R = 0, G = 0, B = 0, A = 1 } end

function Constructor()
end

function Update(dt)
end

local function number(x)
  return string.format("%.9g", x)
end

local function point(p)
  return number(p.X) .. " " .. number(p.Y)
end

local function describe(circles, segments)
  local parts = {}
  for i = 1, #circles do
    parts[#parts + 1] = "c " .. point(circles[i]:GetCenter()) .. " " .. number(circles[i]:GetRadius())
  end
  for i = 1, #segments do
    parts[#parts + 1] = "s " .. point(segments[i]:GetPointA()) .. " " .. point(segments[i]:GetPointB())
  end
  return table.concat(parts, ";")
end

function ReadShapes()
  local o = target:GetCollisionObject()
  kept = { o:GetCurrentCircles(), o:GetCurrentLineSegments() }
  shapes = describe(kept[1], kept[2])
end

-- The copies read earlier, as they read now.
function ReadKept()
  shapes = describe(kept[1], kept[2])
end

-- A dynamic object with no frame answers nothing.
function ReadFrameless()
  framelessAnswers = select('#', bare:GetCurrentCircles()) + select('#', bare:GetCurrentLineSegments())
end
