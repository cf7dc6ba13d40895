function Update() local w = self:GetGameObjectsByName('walker')[1] if w then for i = 1, 200 do w:ObjectFunction('Spin', 1, 99999) end end end
