-- A careless Save hook: the object renames itself while its layer is being written.
saves = 0
function Save()
    saves = saves + 1
    self:SetName("renamed" .. saves)
end
