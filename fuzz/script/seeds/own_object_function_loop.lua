function Noop() end
function Update() while true do self:ObjectFunction('Noop') end end
