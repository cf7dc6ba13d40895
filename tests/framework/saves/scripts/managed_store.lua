-- The object named "keeper" keeps a copy of itself ("kept") as a managed object, made by its
-- Constructor, and walks the copy a unit to the right every frame: the copy's place counts
-- the frames. The copy runs this script too, and does nothing.
function Constructor()
    if self:GetName() ~= "keeper" then return end
    store = self:Clone()
    store:SetName("kept")
    self:AddManagedObject(store, "store")
end

function Update(dt)
    if self:GetName() ~= "keeper" then return end
    local p = store:GetPosition()
    p.X = p.X + 1
    store:SetPosition(p)
end
