function Update() local w = self:GetGameObjectsByName('walker')[1] if w then w:ObjectFunction('Back', 2, 'Update') end end
