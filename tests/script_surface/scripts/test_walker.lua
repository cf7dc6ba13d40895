-- A sprite that walks itself two units to the right every frame and counts the frames it
-- touches another sprite. What must outlive a saved game lives in a managed copy of the
-- walker (its "store"): touches as the store's x, steps as its y.
steps = 0
touches = 0
lastContactId = -1
saves = 0
loads = 0
nudges = 0
nudgeX = 0
nudgeY = 0

local function isStore()
  return self:GetName() == "store"
end

function Constructor()
  if isStore() then return end
  store = self:Clone()
  store:RemoveCollision()
  store:SetName("store")
  self:AddManagedObject(store, "store")
end

-- The store is a copy made while this script runs: its own script hears of its source.
function OnClone(source)
  cloneOf = source:GetID()
end

function Update(dt)
  if isStore() then return end
  steps = steps + 1
  local p = self:GetPosition()
  p.X = p.X + 2
  self:SetPosition(p)
  if self:GetNumberOfCollidedSprites(false) > 0 then
    local r = self:GetCollidedSpriteData(0, false)
    if r ~= nil and r.id ~= nil then
      touches = touches + 1
      lastContactId = r.id
    end
  end
  store:SetPosition(touches, steps)
end

-- Called by the level's script with a point; answers the sum of its coordinates.
function Nudge(point)
  nudges = nudges + 1
  nudgeX = point.X
  nudgeY = point.Y
  return point.X + point.Y
end

function Save()
  if isStore() then return end
  saves = saves + 1
end

function Load()
  if isStore() then return end
  loads = loads + 1
  local p = store:GetPosition()
  touches = p.X
  steps = p.Y
end
