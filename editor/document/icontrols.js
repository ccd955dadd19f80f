// icontrols
