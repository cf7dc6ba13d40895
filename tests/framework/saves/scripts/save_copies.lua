-- A careless Save hook: each save adds a copy of the object (with this script) to its layer.
function Save()
    local layer = self:GetLayer()
    local copy = self:Clone()
    if layer ~= nil and copy ~= nil then
        layer:AddGameObject(copy)
    end
end
