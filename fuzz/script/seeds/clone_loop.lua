function Constructor() local w = self:GetGameObjectsByName('walker')[1] while w do w:Clone() end end
