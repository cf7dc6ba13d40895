-- The level keeps a copy of the rider as a managed object, made by its Constructor, and walks
-- the copy a unit down every frame: the copy's place counts the frames.
function Constructor()
    store = self:GetGameObjectsByName("rider")[1]:Clone()
    store:SetName("levelkept")
    self:AddManagedObject(store, "store")
end

function Update(dt)
    local p = store:GetPosition()
    p.Y = p.Y + 1
    store:SetPosition(p)
end
