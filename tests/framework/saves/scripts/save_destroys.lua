-- A careless Save hook: the object destroys itself while its layer is being written.
function Save()
    self:Destroy()
end
