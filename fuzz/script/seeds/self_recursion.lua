function Update() return self:ObjectFunction('Update', 1, self, CreatePoint(), CreateColor(), CreateVector(), {}, nil, true, 'x') end
