-- The level counts its frames and hands the walker a point every frame through the
-- walker's own script.
frames = 0
started = 0
lastAnswer = 0
saves = 0
loads = 0

function Constructor()
end

function OnStart()
  started = started + 1
end

function Update(dt)
  frames = frames + 1
  if walker == nil then
    walker = self:GetGameObjectsByName("walker")[1]
  end
  if walker ~= nil then
    local p = CreatePoint()
    p.X = frames
    p.Y = 0.5
    lastAnswer = walker:ObjectFunction("Nudge", 1, p)
  end
end

function Save()
  saves = saves + 1
end

function Load()
  loads = loads + 1
end
