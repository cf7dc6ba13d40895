function Update() local w = self:GetGameObjectsByName('walker')[1] if w then answer = w:ObjectFunction('Looping', 1) end end
